"""The log file of --logfile: one plain line per finished check, or per listed entry, whatever the
report format; and what happens when it cannot be opened."""

import os
import re
import subprocess
import tempfile
import unittest

from fixture_facts import DOC_NAME, ESCAPE_NAME, OUTPUT, SUITE_NAMES, but_passes_message
from harness import (ANY, BIN_DIR, E2ETestCase, FIXTURES, SELFTEST, UNSTABLE, UNSTABLE_ENV, Result,
                     clean_env, lines, mask, run)
from report_readers import jq_values

NAME = "tests::patch_grid_uses_valid_convolution_extent"
ENV = clean_env(**UNSTABLE_ENV)
WARNING = b"warning: `--logfile` is deprecated"
FORMATS = ("pretty", "terse", "json", "junit")

# The fixture suite's log lines by check, one thread, registry order; a multi-line message
# spans several lines of the file.
SUITE_LOG = {
    "fixture::passes": "ok fixture::passes",
    "fixture::prints_then_passes": "ok fixture::prints_then_passes",
    "fixture::fails_equality": "failed fixture::fails_equality",
    "fixture::fails_with_message": "failed fixture::fails_with_message",
    "fixture::divides_by_zero": "failed fixture::divides_by_zero",
    "fixture::power_overflows": "failed fixture::power_overflows",
    "fixture::returns_status_one": "failed fixture::returns_status_one",
    "fixture::ignored": "ignored fixture::ignored",
    "fixture::ignored_slow": "ignored: slow fixture::ignored_slow",
    "fixture::should_abort": "ok fixture::should_abort",
    "fixture::should_abort_overflow": "ok fixture::should_abort_overflow",
    "fixture::should_abort_wrong_message":
        'failed: panic did not contain expected string\n'
        '      panic message: "attempt to multiply with overflow"\n'
        ' expected substring: "zero" fixture::should_abort_wrong_message',
    "fixture::should_abort_but_passes": None,  # filled in below: it names a source position
    "fixture::child_thread_prints": "ok fixture::child_thread_prints",
    "fixture::invalid_utf8_then_fails": "failed fixture::invalid_utf8_then_fails",
    "fixture::sleeps_150ms": "ok fixture::sleeps_150ms",
    "fixture::integration_passes": "ok fixture::integration_passes",
    ESCAPE_NAME: 'ok fixture::escape "q" \\\t\x1b \u00e9/',
    DOC_NAME: f"ok {DOC_NAME}",
    "fixture::bench_sum": "ok fixture::bench_sum",
}


def suite_log(timed=False):
    """Log entries by check; with timing every check that ran ends in the masked time."""
    entries = dict(SUITE_LOG)
    entries["fixture::should_abort_but_passes"] = (
        f"failed: {but_passes_message()} fixture::should_abort_but_passes")
    if timed:
        entries = {name: line if line.startswith("ignored") else line + " <T>"
                   for name, line in entries.items()}
    return entries


class LogTestCase(E2ETestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.log = os.path.join(folder.name, "run.log")

    def logged(self, program, *args, fmt="pretty", env=ENV):
        """Runs with the log file; returns the result and the log's bytes."""
        result = run(program, *UNSTABLE, "--format", fmt, "--logfile", self.log, *args, env=env)
        with open(self.log, "rb") as log:
            return result, log.read()


class SelfTestLog(LogTestCase):
    def test_run_writes_one_line_in_every_format(self):
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                result, log = self.logged(SELFTEST, fmt=fmt)
                self.assertEqual(log, lines(f"ok {NAME}"))
                # The warning has no line feed of its own.
                self.assertEqual((result.stderr, result.status), (WARNING, 0))
                self.assertNotIn(b"ok " + NAME.encode() + b"\n", result.stdout)

    def test_the_report_on_stdout_is_unchanged(self):
        result, _ = self.logged(SELFTEST)
        self.assertOutput(result, lines(
            "", "running 1 test", f"test {NAME} ... ok", "",
            "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
            "finished in <T>s", ""), stderr=WARNING)

    def test_report_time_appends_three_decimals(self):
        result, log = self.logged(SELFTEST, "--report-time")
        self.assertRegex(log.decode(), rf"^ok {NAME} <\d+\.\d{{3}}s>\n$")
        self.assertEqual(mask(log), lines(f"ok {NAME} <T>"))
        self.assertEqual(result.status, 0)

    def test_listing_in_every_format(self):
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                result, log = self.logged(SELFTEST, "--list", fmt=fmt)
                self.assertEqual(log, lines(f"test {NAME}"))
                self.assertEqual((result.stderr, result.status), (WARNING, 0))

    def test_an_existing_file_is_emptied_first(self):
        with open(self.log, "wb") as old:
            old.write(b"stale line from an earlier run\n" * 1000)
        for args, expected in (((), f"ok {NAME}"), (("--list",), f"test {NAME}")):
            with self.subTest(args=args):
                _, log = self.logged(SELFTEST, *args)
                self.assertEqual(log, lines(expected))

    def test_a_new_file_gets_read_write_bits_less_the_umask(self):
        for umask, mode in ((0o022, 0o644), (0o077, 0o600)):
            with self.subTest(umask=oct(umask)):
                if os.path.exists(self.log):
                    os.remove(self.log)
                previous = os.umask(umask)
                try:
                    self.logged(SELFTEST)
                finally:
                    os.umask(previous)
                self.assertEqual(os.stat(self.log).st_mode & 0o777, mode)

    def test_a_log_that_cannot_be_opened(self):
        missing = os.path.join(os.path.dirname(self.log), "no_such_folder", "run.log")
        for fmt in FORMATS:
            for args, what in (((), "running"), (("--list",), "listing")):
                with self.subTest(format=fmt, args=args):
                    result = run(SELFTEST, *UNSTABLE, "--format", fmt, "--logfile", missing,
                                 *args, env=ENV)
                    self.assertEqual(result.stdout, b"", "nothing at all on standard output")
                    self.assertRegex(result.stderr.decode(),
                                     rf"^warning: `--logfile` is deprecated"
                                     rf"error: io error when {what} tests: [^\n]+\n$")
                    self.assertEqual(result.status, 101)
                    self.assertFalse(os.path.exists(missing))


class FixtureLog(LogTestCase):
    def test_one_thread_in_every_format(self):
        expected = lines(*suite_log().values())
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                result, log = self.logged(FIXTURES, "--test-threads", "1", fmt=fmt)
                self.assertEqual(log.decode("utf-8", "backslashreplace"),
                                 expected.decode())
                self.assertEqual((result.stderr, result.status), (WARNING, 101))

    def test_report_time(self):
        result, log = self.logged(FIXTURES, "--test-threads", "1", "--report-time")
        self.assertEqual(mask(log).decode(), lines(*suite_log(timed=True).values()).decode())
        slept = re.search(rb"^ok fixture::sleeps_150ms <(\d+\.\d{3})s>$", log, re.M)
        self.assertGreaterEqual(float(slept.group(1)), 0.15)
        self.assertEqual(result.status, 101)

    def test_ensure_time(self):
        result, log = self.logged(FIXTURES, "--test-threads", "1", "--ensure-time",
                                  "fixture::passes", "fixture::sleeps_150ms")
        self.assertEqual(mask(log), lines("ok fixture::passes <T>",
                                          "failed (time limit exceeded) fixture::sleeps_150ms <T>"))
        self.assertEqual(result.status, 101)

    def test_quoted_ignore_reason_and_time_limit(self):
        result, log = self.logged(OUTPUT, "--test-threads", "1", "--ensure-time", "timing::",
                                  "ignored::")
        self.assertEqual(mask(log).decode(), lines(
            "failed (time limit exceeded) timing::prints_then_sleeps_150ms <T>",
            'ignored: waits for "net" ignored::quoted_reason').decode())
        self.assertEqual(result.status, 101)

    def test_two_threads_log_in_result_order(self):
        for timed in (False, True):
            with self.subTest(timed=timed):
                result, log = self.logged(FIXTURES, "--test-threads", "2",
                                          *(["--report-time"] if timed else []), fmt="json")
                # The JSON stream tells the order in which results were reported.
                order = [v["name"] for v in jq_values(result.stdout)
                         if v["type"] == "test" and v["event"] != "started"]
                self.assertEqual(sorted(order), sorted(SUITE_NAMES))
                entries = suite_log(timed)
                self.assertEqual(mask(log).decode(),
                                 lines(*(entries[name] for name in order)).decode())

    def test_bench(self):
        result, log = self.logged(FIXTURES, "--test-threads", "1", "--bench", fmt="json")
        self.assertEqual(result.status, 0)
        *ignored, summary, last = log.decode().split("\n")
        self.assertEqual(last, "")
        self.assertEqual(ignored, [
            ("ignored: slow " if name == "fixture::ignored_slow" else "ignored ") + name
            for name in SUITE_NAMES[:-1]])
        # The bench summary of the console report: median right-aligned in 14 characters, both
        # numbers grouped by thousands with two decimals, read against the JSON line of the same
        # run.
        bench = next(v for v in jq_values(result.stdout) if v["type"] == "bench")
        median = f"{bench['median']:,.2f}"
        deviation = f"{bench['deviation']:,.2f}"
        self.assertEqual(summary,
                         f"{median:>14} ns/iter (+/- {deviation}) fixture::bench_sum")

    def test_listing_in_every_format(self):
        expected = lines(*(f"test {name}" for name in SUITE_NAMES[:-1]),
                         "benchmark fixture::bench_sum")
        for fmt in FORMATS:
            with self.subTest(format=fmt):
                result, log = self.logged(FIXTURES, "--list", fmt=fmt)
                self.assertEqual(log, expected)
                self.assertEqual((result.stderr, result.status), (WARNING, 0))


class ClosedStandardOutput(LogTestCase):
    def run_without_stdout(self, *args):
        """Runs the self-test with the log file and its standard output closed, as `>&-` does."""
        path = os.path.abspath(os.path.join(BIN_DIR, SELFTEST))
        completed = subprocess.run([path, *UNSTABLE, "--logfile", self.log, *args], env=ENV,
                                   stdin=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   preexec_fn=lambda: os.close(1), timeout=60)
        with open(self.log, "rb") as log:
            return Result(b"", completed.stderr, completed.returncode), log.read()

    def test_the_log_never_takes_the_place_of_standard_output(self):
        # Opened first, the log would get the closed stream's descriptor, and the report with it.
        for fmt in FORMATS:
            for args, what in (((), "running"), (("--list",), "listing")):
                with self.subTest(format=fmt, args=args):
                    result, log = self.run_without_stdout("--format", fmt, *args)
                    # The report's first write fails, before any check is logged.
                    self.assertOutputLike(
                        result, stderr=WARNING + f"error: io error when {what} tests: {ANY}\n"
                        .encode(), status=101)
                    self.assertEqual(log, b"")


if __name__ == "__main__":
    unittest.main()
