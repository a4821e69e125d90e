"""Environment settings that stand in for options: when each is read and what its values mean.
A value that is not valid Unicode counts as absent."""

import re
import unittest

from harness import E2ETestCase, FIXTURES, SELFTEST, UNSTABLE, clean_env, lines, run

NAME = "tests::patch_grid_uses_valid_convolution_extent"
SUMMARY = ("test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
           "finished in <T>s")
PASSING_RUN = lines("", "running 1 test", f"test {NAME} ... ok", "", SUMMARY, "")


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


if __name__ == "__main__":
    unittest.main()
