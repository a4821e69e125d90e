"""Faults on the main thread end the process with the runtime fault report on standard error and
status 101: an argument that is not UTF-8 and malformed environment settings. Also the backtrace
setting of the fault report."""

import unittest

from fixture_expected import header, summary
from harness import (ANY, E2ETestCase, FIXTURES, HINT, SELFTEST, UNSTABLE, UNSTABLE_ENV, call_site,
                     clean_env, fault_report, lines, mask, run)

NAME = "tests::patch_grid_uses_valid_convolution_extent"
PASSING_RUN = lines("", "running 1 test", f"test {NAME} ... ok", "",
                    "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                    "finished in <T>s", "")
LISTING = lines(f"{NAME}: test", "", "1 test, 0 benchmarks")


def main_fault(message: str) -> str:
    # Where the main thread aborts is the implementation's own source position.
    return fault_report("main", ANY, message, hint=True)


class ArgumentNotUtf8(E2ETestCase):
    def test_ends_the_process_before_any_option_is_examined(self):
        for args in ([b"\xff"], ["--help", b"ab\xffcd"], [b"--\xff", "--frobnicate"]):
            with self.subTest(args=args):
                result = run(SELFTEST, *args)
                # The message is the implementation's wording about the failed conversion.
                self.assertOutputLike(result, stderr=main_fault(ANY), status=101)
                self.assertIn(b"argument", result.stderr)


class ThreadCountVariable(E2ETestCase):
    def test_a_value_that_is_no_positive_integer_ends_a_run_before_any_report_line(self):
        for value in ("0", "two", "-1", "", " 2"):
            with self.subTest(value=value):
                self.assertOutputLike(
                    run(SELFTEST, env=clean_env(VELK_TEST_THREADS=value)),
                    stderr=main_fault(f"VELK_TEST_THREADS is `{value}`, should be a positive "
                                      "integer."),
                    status=101)

    def test_a_listing_never_reads_it(self):
        for value in ("0", "two"):
            with self.subTest(value=value):
                self.assertOutput(run(SELFTEST, "--list", env=clean_env(VELK_TEST_THREADS=value)),
                                  LISTING)

    def test_the_option_wins_and_the_variable_is_not_read(self):
        for value in ("2", "two", "0"):
            with self.subTest(value=value):
                self.assertOutput(run(SELFTEST, "--test-threads", "1",
                                      env=clean_env(VELK_TEST_THREADS=value)), PASSING_RUN)

    def test_valid_values_and_values_that_are_not_unicode(self):
        # "+2" reads as 2; a value that is not valid Unicode counts as absent.
        for value in ("1", "+2", "64", b"\xff"):
            with self.subTest(value=value):
                self.assertOutput(run(SELFTEST, env=clean_env(VELK_TEST_THREADS=value)),
                                  PASSING_RUN)


class TimeLimitVariables(E2ETestCase):
    def test_malformed_values_end_the_process_with_their_fault(self):
        cases = [
            ("VELK_TEST_TIME_UNIT", "500", "Duration variable VELK_TEST_TIME_UNIT expected to "
                                           "have 2 numbers separated by comma, but got 500"),
            ("VELK_TEST_TIME_UNIT", "500, 2000", "Duration value in variable VELK_TEST_TIME_UNIT "
                                                 "is expected to be a number, but got  2000"),
            ("VELK_TEST_TIME_UNIT", "1,2,3", "Duration value in variable VELK_TEST_TIME_UNIT is "
                                             "expected to be a number, but got 2,3"),
            ("VELK_TEST_TIME_UNIT", "2000,500",
             "Test execution warn time should be less or equal to the critical time"),
            ("VELK_TEST_TIME_INTEGRATION", "x", "Duration variable VELK_TEST_TIME_INTEGRATION "
                                                "expected to have 2 numbers separated by comma, "
                                                "but got x"),
            ("VELK_TEST_TIME_DOC_EXAMPLE", ",5", "Duration value in variable "
                                                 "VELK_TEST_TIME_DOC_EXAMPLE is expected to be a "
                                                 "number, but got "),
            ("VELK_TEST_TIME_DOC_EXAMPLE", "-1,5", "Duration value in variable "
                                                   "VELK_TEST_TIME_DOC_EXAMPLE is expected to be a "
                                                   "number, but got -1"),
        ]
        for option in ("--report-time", "--ensure-time"):
            for variable, value, message in cases:
                with self.subTest(option=option, variable=variable, value=value):
                    self.assertOutputLike(
                        run(SELFTEST, *UNSTABLE, option,
                            env=clean_env(**UNSTABLE_ENV, **{variable: value})),
                        stderr=main_fault(message), status=101)

    def test_the_first_variable_read_is_the_unit_one(self):
        self.assertOutputLike(
            run(SELFTEST, *UNSTABLE, "--report-time",
                env=clean_env(**UNSTABLE_ENV, VELK_TEST_TIME_UNIT="1",
                              VELK_TEST_TIME_INTEGRATION="2")),
            stderr=main_fault("Duration variable VELK_TEST_TIME_UNIT expected to have 2 numbers "
                              "separated by comma, but got 1"),
            status=101)

    def test_without_a_time_option_they_are_not_read(self):
        env = clean_env(**UNSTABLE_ENV, VELK_TEST_TIME_UNIT="500", VELK_TEST_TIME_INTEGRATION="x")
        for args in ([*UNSTABLE], ["--test-threads", "1"]):
            with self.subTest(args=args):
                self.assertOutput(run(SELFTEST, *args, env=env), PASSING_RUN)


class ShuffleSeedVariable(E2ETestCase):
    def test_a_value_that_is_no_number_ends_the_process(self):
        self.assertOutputLike(
            run(SELFTEST, *UNSTABLE,
                env=clean_env(**UNSTABLE_ENV, VELK_TEST_SHUFFLE_SEED="-1")),
            stderr=main_fault("VELK_TEST_SHUFFLE_SEED is `-1`, should be a number."), status=101)

    def test_it_is_read_only_with_the_unstable_switch_and_without_the_option(self):
        seeded = PASSING_RUN.replace(b"running 1 test\n", b"running 1 test (shuffle seed: 0)\n")
        cases = [
            ([], {"VELK_TEST_SHUFFLE_SEED": "-1"}, PASSING_RUN),
            ([*UNSTABLE], {"VELK_TEST_SHUFFLE_SEED": "0"}, seeded),
            ([*UNSTABLE, "--shuffle-seed", "0"], {"VELK_TEST_SHUFFLE_SEED": "-1"}, seeded),
        ]
        for args, env, expected in cases:
            with self.subTest(args=args, env=env):
                self.assertOutput(run(SELFTEST, *args, env=clean_env(**UNSTABLE_ENV, **env)),
                                  expected)


class BacktraceSetting(E2ETestCase):
    LOCATION = call_site("fixtures/fixture_suite.cpp", "velk::assert_eq(2 + 2, 5);",
                         "velk::assert_eq(")
    MESSAGE = "assertion `left == right` failed\n  left: 4\n right: 5"

    def run_failing(self, **env):
        return run(FIXTURES, "--test-threads", "1", "--exact", "fixture::fails_equality",
                   env=clean_env(**env))

    def expected(self, report_tail):
        return (header(1) + "test fixture::fails_equality ... FAILED\n\nfailures:\n\n"
                + "---- fixture::fails_equality stdout ----\n"
                + fault_report("fixture::fails_equality", self.LOCATION, self.MESSAGE)
                + report_tail + "\n\nfailures:\n    fixture::fails_equality\n"
                + summary(passed=0, failed=1, ignored=0, filtered_out=19))

    def test_off_gives_the_hint(self):
        for env in ({}, {"VELK_BACKTRACE": "0"}):
            with self.subTest(env=env):
                self.assertOutput(self.run_failing(**env), self.expected(HINT), status=101)

    def test_on_gives_a_backtrace_instead_of_the_hint(self):
        # The backtrace's own lines are the implementation's; around them all is as usual.
        prefix, suffix = self.expected("stack backtrace:\n<BACKTRACE>").split("<BACKTRACE>")
        for value in ("1", "full"):
            with self.subTest(value=value):
                result = self.run_failing(VELK_BACKTRACE=value)
                self.assertEqual((result.stderr, result.status), (b"", 101))
                stdout = mask(result.stdout).decode("utf-8", "replace")
                self.assertNotIn(HINT, stdout)
                self.assertTrue(stdout.startswith(prefix), stdout)
                self.assertTrue(stdout.endswith(suffix), stdout)
                backtrace = stdout[len(prefix):len(stdout) - len(suffix)]
                self.assertRegex(backtrace, r"^([^\n]+\n)+$")


if __name__ == "__main__":
    unittest.main()
