"""Fail-fast: no check is started after the first failure, and the run still ends with its summary
and status."""

import unittest

from console_expected import failure_outputs, header, section, summary
from harness import E2ETestCase, FIXTURES, UNSTABLE, UNSTABLE_ENV, clean_env, mask, run

FAIL_FAST = [*UNSTABLE, "--fail-fast"]


class FailFast(E2ETestCase):
    def test_one_thread_stops_after_the_first_failure(self):
        equality = failure_outputs()["fixture::fails_equality"]
        self.assertOutput(
            run(FIXTURES, *FAIL_FAST, "--test-threads", "1", env=clean_env(**UNSTABLE_ENV)),
            header(20) + "test fixture::passes ... ok\n"
            + "test fixture::prints_then_passes ... ok\n"
            + "test fixture::fails_equality ... FAILED\n"
            + section("failures", [("fixture::fails_equality", equality)])
            + summary(passed=2, failed=1, ignored=0, filtered_out=0),
            status=101)

    def test_ignored_and_passing_results_do_not_stop_the_run(self):
        failed = "fixture::should_abort_but_passes"
        self.assertOutput(
            run(FIXTURES, *FAIL_FAST, "--test-threads", "1", "--exact", "fixture::passes",
                "fixture::ignored", "fixture::should_abort", failed,
                "fixture::integration_passes", env=clean_env(**UNSTABLE_ENV)),
            header(5) + "test fixture::passes ... ok\n"
            + "test fixture::ignored ... ignored\n"
            + "test fixture::should_abort - should panic ... ok\n"
            + f"test {failed} - should panic ... FAILED\n"
            + section("failures", [(failed, failure_outputs()[failed])])
            + summary(passed=2, failed=1, ignored=1, filtered_out=15),
            status=101)

    def test_two_threads_end_promptly_with_the_summary(self):
        # Checks still running are abandoned; the process must not wait for them.
        result = run(FIXTURES, *FAIL_FAST, "--test-threads", "2", env=clean_env(**UNSTABLE_ENV),
                     timeout=20)
        self.assertEqual((result.stderr, result.status), (b"", 101))
        text = mask(result.stdout).decode("utf-8", "replace")
        self.assertTrue(text.startswith(header(20)), text)
        results = text[len(header(20)):text.index("\nfailures:\n")].splitlines()
        self.assertLess(len(results), 20)
        self.assertTrue(results[-1].endswith(" ... FAILED"), results)
        self.assertEqual(sum(line.endswith(" ... FAILED") for line in results), 1, results)
        passed = sum(line.endswith(" ... ok") for line in results)
        self.assertTrue(text.endswith(summary(passed=passed, failed=1, ignored=0,
                                              filtered_out=0)), text)


if __name__ == "__main__":
    unittest.main()
