"""A signal to velk-ci (a test engine's timeout, Ctrl-C, a closed terminal) kills its runner,
still writes every report with what was known, the running check as interrupted, and ends by the
same signal; TEST_TIMEOUT makes it stop on its own before the engine's deadline."""

import errno
import os
import select
import signal
import subprocess
import tempfile
import time
import unittest

from ci_harness import CI, binary, gone, wait_for, without_stacks
from harness import E2ETestCase, Result, call_site, clean_env, fault_report, lines
from report_readers import junit_cases, schema_diagnostics

CI_FAULTS = "velk-fixture-ci-faults"
RUN = ["--test-threads", "1", "--exact", "ci::passes", "ci::fails", "ci::hangs_with_marker"]


def runner_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


class Signals(E2ETestCase):
    def interrupt(self, numbers, runner_args, ignored=None, **env):
        """Runs velk-ci over `runner_args` (with the signal `ignored` ignored from its start,
        and `env` in its environment) until the hanging check runs, sends it the signals
        `numbers` in turn, and returns (result, the runner's pid, the JUnit document)."""
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            marker = os.path.join(folder, "runner")
            with open(junit, "w") as stale:
                stale.write("a document of an older run\n")
            ci = subprocess.Popen([binary(CI), "--junit", junit, "--",
                                   binary(CI_FAULTS), *runner_args],
                                  env=clean_env(VELK_FIXTURE_MARKER=marker, **env),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE,
                                  preexec_fn=None if ignored is None else
                                  lambda: signal.signal(ignored, signal.SIG_IGN))
            try:
                runner = int(wait_for(marker))
                for number in numbers:
                    ci.send_signal(number)
                stdout, stderr = ci.communicate(timeout=60)
            finally:
                ci.kill()
                ci.wait()
            with open(junit, "rb") as document:
                return Result(stdout, stderr, ci.returncode), runner, document.read()

    def test_the_runner_dies_and_the_reports_say_what_was_known(self):
        fails = fault_report("ci::fails", call_site("fixtures/ci_faults.cpp",
                                                    'velk::abort("failed on purpose")'),
                             "failed on purpose", hint=True)
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            name = signal.Signals(number).name
            with self.subTest(signal=name):
                result, runner, document = self.interrupt([number], RUN)
                self.assertFalse(runner_alive(runner))
                self.assertEqual(result.status, -number)
                # The runner answers for its hung check before it is killed: its output so far
                # and its stack (test_ci_hang_report reads stacks).
                self.assertOutput(Result(without_stacks(result.stdout.decode()).encode(),
                                         result.stderr, result.status), lines(
                    "", "running 3 checks of velk-fixture-ci-faults", "check ci::passes ... ok",
                    "check ci::fails ... FAILED", "check ci::hangs_with_marker ... INTERRUPTED",
                    f"run stopped: velk-ci was interrupted by {name}", "", "failures:", "",
                    "---- ci::fails ----").decode() + fails + lines(
                    "", "---- ci::hangs_with_marker ----", "waiting to be interrupted",
                    f"note: interrupted by {name}", "",
                    "failures:", "    ci::fails", "    ci::hangs_with_marker", "",
                    "result: FAILED. 1 passed; 1 failed; 0 crashed; 0 timed out; 1 interrupted; "
                    "0 not run; 0 ignored; 1 runner process; finished in <T>s", "").decode(),
                    status=-number)
                cases = junit_cases(document)[1]
                self.assertEqual([(c["name"], c["results"]) for c in cases], [
                    ("passes", []),
                    ("fails", [("Failure", "failure", "failed on purpose")]),
                    ("hangs_with_marker", [("Error", "interrupted", f"interrupted by {name}")])])

    def test_an_interrupted_check_keeps_the_output_velk_ci_saw(self):
        result, _, document = self.interrupt(
            [signal.SIGTERM], ["--no-capture", "--exact", "ci::hangs_with_marker"])
        self.assertEqual(result.status, -signal.SIGTERM)
        cases = junit_cases(document)[1]
        self.assertEqual([(c["name"], c["results"], c["system_out"]) for c in cases],
                         [("hangs_with_marker",
                           [("Error", "interrupted", "interrupted by SIGTERM")],
                           "waiting to be interrupted\n")])

    def test_a_signal_ignored_from_the_start_stays_ignored(self):
        # As a shell starts a background command: SIGINT ignored. velk-ci carries on until the
        # test's time limit (TEST_TIMEOUT=3: 2 s) stops it.
        result, runner, _ = self.interrupt([signal.SIGINT], ["--exact", "ci::hangs_with_marker"],
                                           ignored=signal.SIGINT, TEST_TIMEOUT="3")
        self.assertEqual(result.status, 1)
        self.assertIn(b"check ci::hangs_with_marker ... TIMED OUT\n", result.stdout)
        self.assertFalse(runner_alive(runner))

    def test_a_signal_during_the_listing_still_replaces_the_older_document(self):
        result, lister, document = self.interrupt([signal.SIGTERM], ["--exact", "ci::passes"],
                                                  VELK_FIXTURE_STALL_LISTING="1")
        self.assertFalse(runner_alive(lister))
        self.assertOutput(result, lines(
            "run stopped: velk-ci was interrupted by SIGTERM while listing the checks"),
            status=-signal.SIGTERM)
        self.assertNotIn(b"older run", document)
        # No check ran, yet the document must not read as a passing run.
        self.assertEqual(schema_diagnostics(document), {})
        suites, cases = junit_cases(document)
        self.assertEqual([(s.tests, s.failures, s.errors) for s in suites], [(1, 0, 1)])
        self.assertEqual([(c["classname"], c["name"], c["results"]) for c in cases], [
            ("velk-fixture-ci-faults", "velk-ci run",
             [("Error", "interrupted",
               "velk-ci was interrupted by SIGTERM while listing the checks")])])


def read_until(stream, needle, within=60.0):
    """Reads `stream` (a pipe) until `needle` has come."""
    deadline = time.monotonic() + within
    seen = b""
    while needle not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            raise AssertionError(f"{needle!r} did not come within {within}s; came: {seen!r}")
        chunk = os.read(stream.fileno(), 65536)
        if not chunk:
            raise AssertionError(f"the output ended without {needle!r}: {seen!r}")
        seen += chunk


def fill(pipe_read_end):
    """Fills the pipe whose read end is `pipe_read_end` through a description of its own, so that
    the writer's description stays blocking."""
    fd = os.open(f"/proc/self/fd/{pipe_read_end}", os.O_WRONLY | os.O_NONBLOCK)
    try:
        while True:
            os.write(fd, b"x" * 65536)
    except OSError as error:
        if error.errno != errno.EAGAIN:
            raise
    finally:
        os.close(fd)


# ThreadSanitizer holds a signal back until the thread reaches a call it knows may block; an open
# of a FIFO or a write to a full pipe is none, so under it the signal waits with the write.
@unittest.skipIf(os.environ.get("VELK_SANITIZE") == "thread",
                 "ThreadSanitizer defers signals during a blocked write")
class BlockedWrites(E2ETestCase):
    """A signal ends velk-ci also while a report write waits for a reader that never comes; it
    gives the write a few seconds first, for a reader that is merely slow."""

    # Before, velk-ci waited there for ever: only SIGKILL ended it.
    BOUND = 20.0

    def end_by_sigterm(self, ci):
        started = time.monotonic()
        ci.send_signal(signal.SIGTERM)
        try:
            ci.wait(timeout=self.BOUND)
        finally:
            ci.kill()
            ci.wait()
        return time.monotonic() - started

    def test_a_junit_fifo_nobody_opens(self):
        with tempfile.TemporaryDirectory() as folder:
            fifo = os.path.join(folder, "test.xml")
            os.mkfifo(fifo)
            ci = subprocess.Popen([binary(CI), "--junit", fifo, "--", binary(CI_FAULTS),
                                   "--exact", "ci::passes"], env=clean_env(),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.DEVNULL)
            with ci.stdout:
                # The console's summary comes before the report files.
                read_until(ci.stdout, b"result: ok.")
                took = self.end_by_sigterm(ci)
        self.assertEqual(ci.returncode, -signal.SIGTERM)
        self.assertLess(took, self.BOUND)

    def test_standard_output_a_pipe_nobody_reads(self):
        with tempfile.TemporaryDirectory() as folder:
            marker = os.path.join(folder, "runner")
            read_end, write_end = os.pipe()
            try:
                ci = subprocess.Popen([binary(CI), "--", binary(CI_FAULTS), "--exact",
                                       "ci::hangs_with_marker"],
                                      env=clean_env(VELK_FIXTURE_MARKER=marker),
                                      stdin=subprocess.DEVNULL, stdout=write_end,
                                      stderr=subprocess.DEVNULL)
                os.close(write_end)
                runner = int(wait_for(marker))
                # The lines velk-ci writes for the interrupted check find no room.
                fill(read_end)
                took = self.end_by_sigterm(ci)
            finally:
                os.close(read_end)
        self.assertEqual(ci.returncode, -signal.SIGTERM)
        self.assertLess(took, self.BOUND)
        self.assertTrue(gone(runner), "the runner still runs")


class TestTimeout(E2ETestCase):
    def test_velk_ci_stops_before_the_engines_deadline_and_reports_the_running_check(self):
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            started = time.monotonic()
            # TEST_TIMEOUT=3: the engine would send SIGTERM at 3 s; velk-ci stops at 2 s. The
            # check's own limit is longer, so that the run's deadline is what stops it.
            ci = subprocess.run([binary(CI), "--timeout", "60", "--junit", junit, "--",
                                 binary(CI_FAULTS),
                                 "--test-threads", "1", "--exact", "ci::passes",
                                 "ci::hangs_with_marker"],
                                env=clean_env(TEST_TIMEOUT="3"), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=60)
            took = time.monotonic() - started
            with open(junit, "rb") as document:
                cases = junit_cases(document.read())[1]
        why = "the test's time limit (TEST_TIMEOUT=3s) was near"
        self.assertOutput(Result(without_stacks(ci.stdout.decode()).encode(), ci.stderr,
                                 ci.returncode), lines(
            "", "running 2 checks of velk-fixture-ci-faults", "check ci::passes ... ok",
            "check ci::hangs_with_marker ... TIMED OUT", f"run stopped: {why}", "", "failures:",
            "", "---- ci::hangs_with_marker ----", "waiting to be interrupted",
            f"note: timed out: {why}", "", "failures:",
            "    ci::hangs_with_marker", "",
            "result: FAILED. 1 passed; 0 failed; 0 crashed; 1 timed out; 0 not run; 0 ignored; "
            "1 runner process; finished in <T>s", ""), status=1)
        self.assertLess(took, 3.0)
        self.assertEqual([(c["name"], c["results"]) for c in cases], [
            ("passes", []), ("hangs_with_marker", [("Error", "timeout", f"timed out: {why}")])])

    def test_without_a_limit_of_its_own_a_check_gets_a_quarter_of_the_engines(self):
        # TEST_TIMEOUT=8: the hanging check is killed after 2 s as its own timeout, and the
        # check after it still runs, well before velk-ci's deadline (7 s).
        ci = subprocess.run([binary(CI), "--", binary(CI_FAULTS), "--test-threads", "1",
                             "--exact", "ci::hangs_with_marker", "ci::passes"],
                            env=clean_env(TEST_TIMEOUT="8"), stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
        stdout = without_stacks(ci.stdout.decode())
        self.assertIn("check ci::hangs_with_marker ... TIMED OUT\n", stdout)
        self.assertIn("note: timed out after 2s\n", stdout)
        self.assertIn("check ci::passes ... ok\n", stdout)
        self.assertNotIn("run stopped", stdout)
        self.assertEqual(ci.returncode, 1)


if __name__ == "__main__":
    unittest.main()


class ListingLimits(E2ETestCase):
    """A runner that stalls before its first check is listed (a static constructor that waits)
    is bounded by the same limits as a check: killed with its process group, and reported."""

    def stall_listing(self, ci_args, how="VELK_FIXTURE_STALL_LISTING", **env):
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            marker = os.path.join(folder, "lister")
            ci = subprocess.run([binary(CI), *ci_args, "--junit", junit, "--",
                                 binary(CI_FAULTS), "--exact", "ci::passes"],
                                env=clean_env(VELK_FIXTURE_MARKER=marker, **{how: "1"}, **env),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            lister = int(wait_for(marker, within=0))
            if not os.path.exists(junit):
                return ci, lister, None
            with open(junit, "rb") as document:
                return ci, lister, document.read()

    def test_the_listing_ends_at_the_timeout_or_the_engines_deadline(self):
        cases = [
            (["--timeout", "2"], {}, "took longer than 2s"),
            ([], {"TEST_TIMEOUT": "4"}, "took longer than 1s"),
            (["--timeout", "30"], {"TEST_TIMEOUT": "4"},
             "was stopped: the test's time limit (TEST_TIMEOUT=4s) was near"),
        ]
        for ci_args, env, how in cases:
            with self.subTest(ci_args=ci_args, env=env):
                ci, lister, document = self.stall_listing(ci_args, **env)
                self.assertEqual(ci.returncode, 2, ci.stderr)
                self.assertEqual(
                    ci.stderr.decode(),
                    f"error: listing the checks of {binary(CI_FAULTS)} {how}; it was killed with "
                    "its process group\n")
                self.assertFalse(runner_alive(lister))
                self.assertEqual(schema_diagnostics(document), {})
                suites, _ = junit_cases(document)
                self.assertEqual([(s.tests, s.errors) for s in suites], [(1, 1)])

    def test_a_listing_that_stops_its_process_ends_without_a_timeout(self):
        ci, lister, _ = self.stall_listing([], how="VELK_FIXTURE_STOP_LISTING")
        self.assertEqual(ci.returncode, 2, ci.stderr)
        self.assertEqual(
            ci.stderr.decode(),
            f"error: listing the checks of {binary(CI_FAULTS)} failed: it was stopped by signal "
            "SIGSTOP and killed with its process group\n")
        self.assertFalse(runner_alive(lister))
