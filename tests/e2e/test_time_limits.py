"""Execution times against their limits: annotations in the detailed report, and checks that
exceed the critical time failing with --ensure-time."""

import unittest

from console_expected import header, summary
from harness import E2ETestCase, FIXTURES, UNSTABLE, UNSTABLE_ENV, clean_env, run

SLOW = "fixture::sleeps_150ms"  # a unit check: 50 ms warn, 100 ms critical by default
FAST = "fixture::integration_passes"  # an integration check: 500 ms, 1000 ms


def run_timed(*args, **env):
    return run(FIXTURES, *UNSTABLE, *args, "--test-threads", "1", "--exact", SLOW, FAST,
               env=clean_env(**UNSTABLE_ENV, **env))


class TimeLimits(E2ETestCase):
    def test_report_time_annotates_every_result(self):
        self.assertOutput(
            run_timed("--report-time"),
            header(2) + f"test {SLOW} ... ok <T>\ntest {FAST} ... ok <T>\n"
            + summary(passed=2, failed=0, ignored=0, filtered_out=18))

    def test_ensure_time_fails_a_check_at_its_critical_time(self):
        self.assertOutput(
            run_timed("--ensure-time"),
            header(2) + f"test {SLOW} ... FAILED (time limit exceeded) <T>\n"
            + f"test {FAST} ... ok <T>\n"
            # Only the time-limit section, without blocks; no "failures" section.
            + "\nfailures (time limit exceeded):\n"
            + f"\nfailures (time limit exceeded):\n    {SLOW}\n"
            + summary(passed=1, failed=1, ignored=0, filtered_out=18),
            status=101)

    def test_ensure_time_with_the_unit_limit_raised(self):
        self.assertOutput(
            run_timed("--ensure-time", VELK_TEST_TIME_UNIT="150,60000"),
            header(2) + f"test {SLOW} ... ok <T>\ntest {FAST} ... ok <T>\n"
            + summary(passed=2, failed=0, ignored=0, filtered_out=18))

    def test_compact_report_shows_a_failure_line_and_an_empty_failures_section(self):
        self.assertOutput(
            run_timed("--ensure-time", "-q"),
            header(2) + f"{SLOW} --- FAILED\n." + "\nfailures:\n\nfailures:\n"
            + summary(passed=1, failed=1, ignored=0, filtered_out=18),
            status=101)


if __name__ == "__main__":
    unittest.main()
