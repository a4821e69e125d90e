"""Faults on the main thread end the process with the runtime fault report on standard error and
status 101: an argument that is not UTF-8 and malformed environment settings. Also the backtrace
setting of the fault report."""

import os
import re
import unittest
from dataclasses import dataclass

from console_expected import header, summary
from harness import (ANY, E2ETestCase, FAULTS, FIXTURES, HINT, SELFTEST, SOURCE_DIR, UNSTABLE,
                     UNSTABLE_ENV, call_site, clean_env, fault_report, lines, mask, run)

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


def source_line(path: str, text: str) -> str:
    """"path:line" of the one line of the source file `path` that contains `text`."""
    with open(os.path.join(SOURCE_DIR, path), encoding="utf-8") as source:
        numbers = [number for number, line in enumerate(source, start=1) if text in line]
    if len(numbers) != 1:
        raise AssertionError(f"{text!r} is on {len(numbers)} lines of {path}")
    return f"{path}:{numbers[0]}"


@dataclass
class Frame:
    name: str
    at: str  # "file:line", or "" when no line table covers the frame


FRAME = re.compile(r"( *)(\d+): ([^\n]*)\n(?: {13}at ([^\n]*)\n)?")
SHORT_NOTE = ("note: Some details are omitted, run with `VELK_BACKTRACE=full` for a verbose "
              "backtrace.\n")


def parse_frames(test, text):
    """The frames of a backtrace's lines (without its first line), numbered from 0 right-aligned
    in four columns, each with its "at" line where the frame's source line is known."""
    frames, position = [], 0
    while match := FRAME.match(text, position):
        test.assertEqual(match[1] + match[2], f"{len(frames):>4}", text)
        frames.append(Frame(match[3], match[4] or ""))
        position = match.end()
    test.assertEqual(text[position:], "", "lines that are no frame")
    return frames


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

    def backtrace_of_failing(self, **env):
        """Runs the failing check; checks that all around the backtrace is as usual and returns
        the backtrace's lines after "stack backtrace:"."""
        prefix, suffix = self.expected("stack backtrace:\n<BACKTRACE>").split("<BACKTRACE>")
        result = self.run_failing(**env)
        self.assertEqual((result.stderr, result.status), (b"", 101))
        stdout = mask(result.stdout).decode("utf-8", "replace")
        self.assertNotIn(HINT, stdout)
        self.assertTrue(stdout.startswith(prefix), stdout)
        self.assertTrue(stdout.endswith(suffix), stdout)
        return stdout[len(prefix):len(stdout) - len(suffix)]

    def test_off_gives_the_hint(self):
        for env in ({}, {"VELK_BACKTRACE": "0"}):
            with self.subTest(env=env):
                self.assertOutput(self.run_failing(**env), self.expected(HINT), status=101)

    def test_short_shows_the_frames_from_the_abort_to_the_check_body(self):
        body_line = self.LOCATION.rsplit(":", 1)[0]
        for value in ("1", "yes"):
            with self.subTest(value=value):
                backtrace = self.backtrace_of_failing(VELK_BACKTRACE=value)
                self.assertTrue(backtrace.endswith(SHORT_NOTE), backtrace)
                frames = parse_frames(self, backtrace[:-len(SHORT_NOTE)])
                # From the abort, through the assertion, to the check's body (a lambda, so its
                # function is the lambda's call operator) at the assertion's line, and nothing
                # of the fault report above or of the runner below.
                self.assertTrue(frames[0].name.startswith("velk::abort("), backtrace)
                self.assertTrue(frames[0].at.startswith("runner/faults/abort.cpp:"), backtrace)
                self.assertTrue(any("velk::assert_eq<int, int>" in f.name for f in frames),
                                backtrace)
                self.assertIn("operator()", frames[-1].name, backtrace)
                self.assertEqual(frames[-1].at, body_line, backtrace)

    def test_full_names_every_frame_of_our_own_code_with_its_line(self):
        backtrace = self.backtrace_of_failing(VELK_BACKTRACE="full")
        frames = parse_frames(self, backtrace)
        # Full means the fault report's own frames and the runner's are there too.
        names = "\n".join(f.name for f in frames)
        for function in ("velk::capture_backtrace", "velk::write_fault_report", "velk::abort",
                         "velk::execute_check"):
            self.assertIn(function, names, backtrace)
        # Our own code (paths relative to the source root) all has names; only the C library's
        # start of a thread below it may have none.
        ours = [i for i, f in enumerate(frames) if f.at and not f.at.startswith(("/", "."))]
        self.assertGreater(len(ours), 5, backtrace)
        for frame in frames[:ours[-1] + 1]:
            self.assertNotEqual(frame.name, "<unknown>", backtrace)
        for frame in frames:
            if frame.name.startswith("velk::"):
                self.assertRegex(frame.at, r"^(runner|include/velk|text|protocol)/[a-z_/]+\.(cpp|h):\d+$",
                                 backtrace)

    def test_the_smallest_check_stack_still_gets_its_backtrace(self):
        # Looking lines up in the debug information takes more stack than such a thread has.
        for value in ("1", "full"):
            with self.subTest(value=value):
                backtrace = self.backtrace_of_failing(VELK_BACKTRACE=value, VELK_MIN_STACK="1")
                self.assertIn(self.LOCATION.rsplit(":", 1)[0], backtrace)

    def test_an_exception_through_noexcept_shows_where_it_was_thrown(self):
        # The terminate handler reports it: the runtime's throw and terminate frames are left out.
        result = run(FAULTS, "--exact", "faults::exception_leaves_noexcept",
                     env=clean_env(VELK_BACKTRACE="1"))
        report = result.stderr.decode()
        self.assertIn("\nthrown through noexcept\nstack backtrace:\n", report)
        backtrace = report.split("stack backtrace:\n", 1)[1]
        self.assertTrue(backtrace.endswith(SHORT_NOTE), backtrace)
        frames = parse_frames(self, backtrace[:-len(SHORT_NOTE)])
        path = "fixtures/fault_suite.cpp"
        self.assertEqual([f.at for f in frames],
                         [source_line(path, "void throw_plain() {"),
                          source_line(path, "void leaves_noexcept() noexcept"),
                          source_line(path, "    leaves_noexcept();")], backtrace)
        self.assertIn("throw_plain", frames[0].name)
        self.assertIn("leaves_noexcept", frames[1].name)
        self.assertIn("operator()", frames[2].name)


if __name__ == "__main__":
    unittest.main()
