"""Checks that skip themselves at run time (velk::skip): reported in every format exactly as
checks declared ignored with the skip's reason, never as passed."""

import re
import tempfile
import unittest

from ci_harness import binary, ci_mask, run_ci
from discovery import ctest_verdicts
from harness import (E2ETestCase, HINT, UNSTABLE, UNSTABLE_ENV, call_site, clean_env,
                     fault_report, lines, run, source_position)
from report_readers import junit_cases

RUNTIME = "velk-fixture-runtime"
SOURCE = "fixtures/runtime_suite.cpp"
SKIPS = ["skip::bench_skips", "skip::passes", "skip::skips", "skip::skips_instead_of_aborting",
         "skip::skips_on_a_started_thread"]
ONLY_SKIPS = ["--exact", *SKIPS]


def misplaced_report():
    return fault_report("<unnamed>", call_site(SOURCE, 'velk::skip("from a helper")'),
                        "velk::skip was called outside the check's own thread, which alone can "
                        "skip the check: from a helper", hint=True)


def failures_section():
    return ("\nfailures:\n\n---- skip::skips_on_a_started_thread stdout ----\n" +
            misplaced_report() + "\n\nfailures:\n    skip::skips_on_a_started_thread\n")


def filtered_out(selected):
    """How many checks of the fixture a run that selects `selected` of them leaves out."""
    listed = run(RUNTIME, "--list").stdout.decode().splitlines()[-1]
    return sum(int(count) for count in re.findall(r"(\d+) (?:tests?|benchmarks?)", listed)) - selected


SUMMARY = ("test result: FAILED. 1 passed; 1 failed; 3 ignored; 0 measured; {} filtered out; "
           "finished in <T>s\n\n")


class RuntimeSkip(E2ETestCase):
    def test_pretty_shows_the_reason_where_an_ignored_check_shows_its_message(self):
        # The line's head is written as the check starts, before anyone knows it will skip.
        self.assertOutput(run(RUNTIME, "--test-threads", "1", *ONLY_SKIPS), lines(
            "",
            "running 5 tests",
            "test skip::bench_skips ... ignored, no reference data",
            "test skip::passes ... ok",
            "test skip::skips ... ignored, no device here",
            "test skip::skips_instead_of_aborting - should panic ... ignored, not on this system",
            "test skip::skips_on_a_started_thread ... FAILED",
        ).decode() + failures_section() + "\n" + SUMMARY.format(filtered_out(5)), status=101)

    def test_terse_counts_it_ignored(self):
        self.assertOutput(run(RUNTIME, "--test-threads", "1", "--format", "terse", *ONLY_SKIPS),
                          "\nrunning 5 tests\ni.ii 4/5\nskip::skips_on_a_started_thread --- FAILED\n" +
                          failures_section() + "\n" + SUMMARY.format(filtered_out(5)), status=101)

    def test_one_skipped_check_alone_is_ignored_with_its_message(self):
        # The exact-name run of one skipped check, as CTest makes it: no pass.
        self.assertOutput(run(RUNTIME, "--format", "terse", "--exact", "skip::skips"), lines(
            "", "running 1 test", "i",
            f"test result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; {filtered_out(1)} "
            "filtered out; finished in <T>s", "",
            "test: skip::skips, ignore_message: no device here", ""))

    def test_json_has_the_ignored_event_with_the_reason_and_the_output(self):
        result = run(RUNTIME, *UNSTABLE, "--format", "json", "--test-threads", "1", "--exact",
                     "skip::skips", "skip::skips_instead_of_aborting",
                     env=clean_env(**UNSTABLE_ENV))
        self.assertOutput(result, lines(
            '{ "type": "suite", "event": "started", "test_count": 2 }',
            '{ "type": "test", "event": "started", "name": "skip::skips" }',
            '{ "type": "test", "name": "skip::skips", "event": "ignored", '
            '"stdout": "looked for the device\\n", "message": "no device here" }',
            '{ "type": "test", "event": "started", "name": "skip::skips_instead_of_aborting" }',
            '{ "type": "test", "name": "skip::skips_instead_of_aborting", "event": "ignored", '
            '"message": "not on this system" }',
            '{ "type": "suite", "event": "ok", "passed": 0, "failed": 0, "ignored": 2, '
            f'"measured": 0, "filtered_out": {filtered_out(2)}, "exec_time": <T> }}'))

    def test_junit_counts_it_skipped(self):
        result = run(RUNTIME, *UNSTABLE, "--format", "junit", "--test-threads", "1", *ONLY_SKIPS,
                     env=clean_env(**UNSTABLE_ENV))
        self.assertEqual(result.status, 101)
        suites, cases = junit_cases(result.stdout)
        self.assertEqual([(suite.tests, suite.skipped, suite.failures) for suite in suites],
                         [(5, 3, 1)])
        self.assertEqual([(case["name"], [r[0] for r in case["results"]]) for case in cases],
                         [("passes", []), ("skips_on_a_started_thread", ["Failure"])])

    def test_a_benchmark_run_as_one_is_ignored_too(self):
        self.assertOutput(run(RUNTIME, "--bench", "--exact", "skip::bench_skips"), lines(
            "", "running 1 test", "test skip::bench_skips ... ignored, no reference data", "",
            f"test result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; {filtered_out(1)} "
            "filtered out; finished in <T>s", ""))


class UnderVelkCi(E2ETestCase):
    def test_velk_ci_reports_it_ignored_with_the_reason_in_junit(self):
        with tempfile.TemporaryDirectory() as folder:
            document = f"{folder}/report.xml"
            result = run_ci("--junit", document, runner=RUNTIME,
                            runner_args=["--test-threads", "1", "--exact", "skip::skips",
                                         "skip::passes"])
            with open(document, "rb") as report:
                junit = ci_mask(report.read())
        self.assertOutput(result, lines(
            "", "running 2 checks of velk-fixture-runtime", "check skip::passes ... ok",
            "check skip::skips ... ignored", "",
            "result: ok. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 1 ignored; "
            "1 runner process; finished in <T>s", ""))
        path, line, _ = source_position(SOURCE, 'VELK_CHECK("skip::skips")')
        self.assertIn(f"<skipped>{path}:{line}: no device here</skipped>".encode(), junit)


class UnderDiscoveredCTestTests(E2ETestCase):
    def test_ctest_reports_a_skipped_check_as_skipped(self):
        self.assertEqual(ctest_verdicts(binary(RUNTIME), "^skip::"), [
            ("skip::bench_skips", "Skipped"),
            ("skip::passes", "Passed"),
            ("skip::skips", "Skipped"),
            ("skip::skips_instead_of_aborting", "Skipped"),
            ("skip::skips_on_a_started_thread", "Failed"),
        ])


if __name__ == "__main__":
    unittest.main()
