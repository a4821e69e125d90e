"""Runs with output capture off: checks print straight to the process's streams, between their line
head and their result word with one thread, and fault reports go to standard error."""

import unittest

from console_expected import header, summary
from fixture_facts import but_passes_message
from harness import E2ETestCase, FIXTURES, call_site, clean_env, fault_report, run

EQUALITY_REPORT = fault_report(
    "fixture::fails_equality",
    call_site("fixtures/fixture_suite.cpp", "velk::assert_eq(2 + 2, 5);", "velk::assert_eq("),
    "assertion `left == right` failed\n  left: 4\n right: 5", hint=True)

# Ways to turn capture off: the option, its hidden spelling, and the capture variable, which is on
# for every value but "0".
CAPTURE_OFF = [
    (["--no-capture"], {}),
    (["--nocapture"], {}),
    ([], {"VELK_TEST_NOCAPTURE": "1"}),
    ([], {"VELK_TEST_NOCAPTURE": ""}),
    ([], {"VELK_TEST_NOCAPTURE": "00"}),
]


class NoCapture(E2ETestCase):
    def run_fixture(self, args, env, *names):
        return run(FIXTURES, *args, "--test-threads", "1", "--exact", *names,
                   env=clean_env(**env))

    def test_printed_output_stands_between_head_and_result(self):
        # Standard output here is a pipe: the check's output still keeps its place.
        for args, env in CAPTURE_OFF:
            with self.subTest(args=args, env=env):
                self.assertOutput(
                    self.run_fixture(args, env, "fixture::prints_then_passes",
                                     "fixture::child_thread_prints"),
                    header(2)
                    + "test fixture::prints_then_passes ... via cout\nvia printf\nok\n"
                    + "test fixture::child_thread_prints ... from child thread\nok\n"
                    + summary(passed=2, failed=0, ignored=0, filtered_out=18),
                    stderr="via cerr\n")

    def test_fault_report_goes_to_standard_error_and_sections_have_no_block(self):
        for args, env in CAPTURE_OFF[:3]:
            with self.subTest(args=args, env=env):
                self.assertOutput(
                    self.run_fixture(args, env, "fixture::fails_equality"),
                    header(1) + "test fixture::fails_equality ... FAILED\n"
                    + "\nfailures:\n\nfailures:\n    fixture::fails_equality\n"
                    + summary(passed=0, failed=1, ignored=0, filtered_out=19),
                    stderr=EQUALITY_REPORT, status=101)

    def test_message_of_a_failure_is_still_shown_as_its_output(self):
        # The runner appends the note to the check's (empty) output.
        self.assertOutput(
            self.run_fixture(["--no-capture"], {}, "fixture::should_abort_but_passes"),
            header(1) + "test fixture::should_abort_but_passes - should panic ... FAILED\n"
            + "\nfailures:\n\n---- fixture::should_abort_but_passes stdout ----\n"
            + "note: " + but_passes_message() + "\n"
            + "\nfailures:\n    fixture::should_abort_but_passes\n"
            + summary(passed=0, failed=1, ignored=0, filtered_out=19),
            status=101)

    def test_capture_variable_zero_keeps_capture(self):
        self.assertOutput(
            self.run_fixture([], {"VELK_TEST_NOCAPTURE": "0"}, "fixture::prints_then_passes"),
            header(1) + "test fixture::prints_then_passes ... ok\n"
            + summary(passed=1, failed=0, ignored=0, filtered_out=19))


if __name__ == "__main__":
    unittest.main()
