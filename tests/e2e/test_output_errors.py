"""A standard output that cannot be written ends a run or a listing with one error line on
standard error and status 101."""

import fcntl
import os
import subprocess
import tempfile
import unittest

from harness import ANY, BIN_DIR, E2ETestCase, FIXTURES, MANY, SELFTEST, UNSTABLE, UNSTABLE_ENV, \
    clean_env, fault_report, run

# How the error itself is shown (its debug form) is the implementation's choice.
RUN_ERROR = f"error: io error when running tests: {ANY}\n"
LIST_ERROR = f"error: io error when listing tests: {ANY}\n"
LOGFILE_WARNING = "warning: `--logfile` is deprecated"

JSON = [*UNSTABLE, "--format", "json"]
JUNIT = [*UNSTABLE, "--format", "junit"]


def run_to_full_device(*args):
    env = clean_env(**UNSTABLE_ENV) if UNSTABLE[0] in args else None
    with open("/dev/full", "wb") as full:
        return run(*args, stdout=full, env=env)


def run_to_closed_pipe(*args):
    """Standard output is a pipe whose read end is already closed, as with `| head -0`."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        return run(*args, stdout=write_end)
    finally:
        os.close(write_end)


class OutputErrors(E2ETestCase):
    def test_run_and_listing_to_a_full_device(self):
        cases = [
            ((SELFTEST,), RUN_ERROR),
            ((FIXTURES, "--test-threads", "1"), RUN_ERROR),
            ((FIXTURES, "-q"), RUN_ERROR),
            ((SELFTEST, "--list"), LIST_ERROR),
            ((SELFTEST, "--list", "-q"), LIST_ERROR),
            ((SELFTEST, *JSON), RUN_ERROR),
            ((FIXTURES, *JSON), RUN_ERROR),
            ((SELFTEST, *JSON, "--list"), LIST_ERROR),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                self.assertOutputLike(run_to_full_device(*args), stderr=error, status=101)

    def test_no_check_runs_once_the_first_write_failed(self):
        # The first write (the JSON suite line, the JUnit declaration) fails before any check
        # starts: the log, which gets a line before every result, stays empty.
        for args in ((FIXTURES, *JSON, "--test-threads", "1"), (SELFTEST, *JUNIT),
                     (FIXTURES, *JUNIT)):
            with self.subTest(args=args):
                with tempfile.TemporaryDirectory() as folder:
                    log = os.path.join(folder, "run.log")
                    result = run_to_full_device(*args, "--logfile", log)
                    with open(log, "rb") as written:
                        self.assertEqual(written.read(), b"")
                self.assertOutputLike(result, stderr=LOGFILE_WARNING + RUN_ERROR, status=101)

    def test_run_and_listing_to_a_closed_pipe(self):
        # The process must not die of the broken pipe: it reports the write error.
        for args, error in (((SELFTEST, "--list"), LIST_ERROR), ((SELFTEST,), RUN_ERROR),
                            ((FIXTURES, "--list"), LIST_ERROR)):
            with self.subTest(args=args):
                self.assertOutputLike(run_to_closed_pipe(*args), stderr=error, status=101)

    def test_nothing_selected_still_writes_the_header(self):
        # Even an empty run writes its header first, and fails with it.
        self.assertOutputLike(run_to_full_device(SELFTEST, "no_such_check"), stderr=RUN_ERROR,
                              status=101)

    def test_usage_text_that_cannot_be_written_is_a_fault_of_the_main_thread(self):
        self.assertOutputLike(run_to_full_device(SELFTEST, "--help"),
                              stderr=fault_report("main", ANY, ANY, hint=True), status=101)

    def test_a_compact_listing_of_nothing_writes_nothing_and_succeeds(self):
        self.assertOutput(run_to_full_device(SELFTEST, "--list", "-q", "no_such_check"))



def run_until_reader_stops(*args, after_bytes=1000):
    """Standard output is a pipe whose reader takes `after_bytes` bytes and then closes it while
    the run goes on, as with `| head -c 1000`. The pipe holds one page, so that even the compact
    report outgrows it."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    process = subprocess.Popen([os.path.join(BIN_DIR, MANY), *args], stdin=subprocess.DEVNULL,
                               stdout=write_end, stderr=subprocess.PIPE,
                               env=clean_env(**UNSTABLE_ENV))
    os.close(write_end)
    with os.fdopen(read_end, "rb") as reader:
        reader.read(after_bytes)
    stderr = process.stderr.read()
    process.stderr.close()
    process.wait(timeout=120)
    return stderr, process.returncode


class OutputErrorsInTheMiddleOfAParallelRun(E2ETestCase):
    """Checks are still running on other threads when the error ends the run; the process must
    still end with the error line and status 101, never by a signal."""

    FORMATS = (["--format", "pretty"], ["--format", "terse"], [*UNSTABLE, "--format", "json"],
               [*UNSTABLE, "--format", "junit"])

    def test_standard_output_closed_by_its_reader(self):
        for threads in ("2", "4"):
            for format_args in self.FORMATS[:3]:  # the JUnit document is written at the end
                for attempt in range(3):
                    with self.subTest(threads=threads, format=format_args, attempt=attempt):
                        stderr, status = run_until_reader_stops("--test-threads", threads,
                                                                *format_args)
                        self.assertEqual((stderr.decode(), status), (
                            'error: io error when running tests: Os { code: 32, message: '
                            '"Broken pipe" }\n', 101))

    def test_log_file_on_a_full_device(self):
        for threads in ("2", "4"):
            for format_args in self.FORMATS:
                with self.subTest(threads=threads, format=format_args):
                    with open(os.devnull, "wb") as null:
                        result = run(MANY, "--test-threads", threads, *format_args, "--logfile",
                                     "/dev/full", stdout=null, env=clean_env(**UNSTABLE_ENV))
                    self.assertOutputLike(
                        result, stderr=LOGFILE_WARNING + RUN_ERROR, status=101)


if __name__ == "__main__":
    unittest.main()
