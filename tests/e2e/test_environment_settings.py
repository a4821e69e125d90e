"""Environment settings that stand in for options, and the stack size of check threads: when each
is read and what its values mean. A value that is not valid Unicode counts as absent."""

import re
import unittest

from harness import (ANY, E2ETestCase, FIXTURES, SELFTEST, UNSTABLE, clean_env, fault_report,
                     lines, mask, run)

NAME = "tests::patch_grid_uses_valid_convolution_extent"
SUMMARY = ("test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
           "finished in <T>s")
PASSING_RUN = lines("", "running 1 test", f"test {NAME} ... ok", "", SUMMARY, "")
LISTING = lines(f"{NAME}: test", "", "1 test, 0 benchmarks")


class BootstrapVariable(E2ETestCase):
    def test_presence_permits_the_unstable_switch(self):
        for value in ("1", ""):
            with self.subTest(value=value):
                self.assertOutput(run(SELFTEST, *UNSTABLE,
                                      env=clean_env(VELK_ALLOW_UNSTABLE=value)), PASSING_RUN)

    def test_a_value_that_is_not_unicode_counts_as_absent(self):
        self.assertOutput(run(SELFTEST, *UNSTABLE, env=clean_env(VELK_ALLOW_UNSTABLE=b"\xff")),
                          stderr="error: the option `Z` is only accepted on the nightly compiler\n",
                          status=101)


class ShuffleVariable(E2ETestCase):
    SEEDED = re.compile(rb"\nrunning 1 test \(shuffle seed: \d+\)\n")

    def test_on_with_the_unstable_switch_for_every_value_but_zero(self):
        for value in ("1", "", "yes"):
            with self.subTest(value=value):
                result = run(SELFTEST, *UNSTABLE,
                             env=clean_env(VELK_ALLOW_UNSTABLE="1", VELK_TEST_SHUFFLE=value))
                # The seed comes from the clock.
                match = self.SEEDED.match(result.stdout)
                self.assertIsNotNone(match, result.stdout)
                self.assertOutput(result, match[0] + PASSING_RUN[len(b"\nrunning 1 test\n"):])

    def test_off_for_zero_for_non_unicode_and_without_the_switch(self):
        for args, value in ((UNSTABLE, "0"), (UNSTABLE, b"\xff"), ([], "1")):
            with self.subTest(args=args, value=value):
                self.assertOutput(run(SELFTEST, *args, env=clean_env(VELK_ALLOW_UNSTABLE="1",
                                                                     VELK_TEST_SHUFFLE=value)),
                                  PASSING_RUN)


class CaptureVariable(E2ETestCase):
    def test_a_value_that_is_not_unicode_leaves_capture_on(self):
        result = run(FIXTURES, "--exact", "fixture::prints_then_passes",
                     env=clean_env(VELK_TEST_NOCAPTURE=b"\xff"))
        self.assertOutput(result, lines(
            "", "running 1 test", "test fixture::prints_then_passes ... ok", "",
            SUMMARY.replace("0 filtered out", "19 filtered out"), ""))


class StackSizeVariable(E2ETestCase):
    @staticmethod
    def fault(message):
        # The main thread aborts at the implementation's own source position.
        return fault_report("main", ANY, message, hint=True)

    def test_sizes_in_bytes_and_values_that_are_not_unicode(self):
        # Sizes below the smallest stack a check thread runs on are raised to it.
        for value in ("1", "0", "16384", "+65536", "4194304", b"\xff"):
            with self.subTest(value=value):
                self.assertOutput(run(SELFTEST, env=clean_env(VELK_MIN_STACK=value)), PASSING_RUN)

    def test_the_smallest_stack_reports_every_outcome_as_the_default_does(self):
        # Passing and failing checks, aborts expected or not, output of threads a check starts.
        args = (FIXTURES, "--test-threads", "1")
        usual = run(*args)
        self.assertOutput(run(*args, env=clean_env(VELK_MIN_STACK="1")), mask(usual.stdout),
                          mask(usual.stderr), usual.status)

    def test_a_value_that_is_no_number_of_bytes_ends_a_run_before_any_report_line(self):
        for value in ("", "big", "-1", " 65536", "65536 ", "64k", "0x10", "18446744073709551616"):
            with self.subTest(value=value):
                self.assertOutputLike(
                    run(SELFTEST, env=clean_env(VELK_MIN_STACK=value)),
                    stderr=self.fault(f"VELK_MIN_STACK is `{value}`, should be a number of bytes."),
                    status=101)

    def test_a_size_that_no_thread_can_get_ends_a_run_instead_of_running_on_the_main_thread(self):
        for value in ("9223372036854775807", "18446744073709551615"):
            with self.subTest(value=value):
                self.assertOutputLike(
                    run(SELFTEST, env=clean_env(VELK_MIN_STACK=value)),
                    stderr=self.fault(f"VELK_MIN_STACK is `{value}`, should be a number of bytes "
                                      "that the system can give a thread."),
                    status=101)

    def test_a_listing_never_reads_it(self):
        for value in ("big", "9223372036854775807"):
            with self.subTest(value=value):
                self.assertOutput(run(SELFTEST, "--list", env=clean_env(VELK_MIN_STACK=value)),
                                  LISTING)


if __name__ == "__main__":
    unittest.main()
