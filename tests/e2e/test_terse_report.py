"""The compact console report: one character per check, a progress count after every 87, one line
per failed check, the same sections and summary as the detailed report."""

import re
import unittest

from console_expected import failure_outputs, header, section, summary
from harness import E2ETestCase, FIXTURES, MANY, SELFTEST, lines, mask, run

NAME = "tests::patch_grid_uses_valid_convolution_extent"
QUIET = (["-q"], ["--quiet"], ["--format", "terse"], ["--format=terse", "-q"])


class SelfTest(E2ETestCase):
    def test_passing_run_and_listing(self):
        for args in QUIET:
            with self.subTest(args=args):
                self.assertOutput(run(SELFTEST, *args), lines(
                    "", "running 1 test", ".",
                    "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                    "finished in <T>s", ""))
                # No empty line and no count line after the listed names.
                self.assertOutput(run(SELFTEST, *args, "--list"), lines(f"{NAME}: test"))
                self.assertOutput(run(SELFTEST, *args, "--list", "nothing"), b"")


class FixtureSuite(E2ETestCase):
    def test_one_thread(self):
        def failed(name):
            return f"{name} --- FAILED\n"

        expected = (
            header(20) + ".."
            # A failure line closes the line of characters with a count that does not include it.
            + " 2/20\n" + failed("fixture::fails_equality") + failed("fixture::fails_with_message")
            + failed("fixture::divides_by_zero") + failed("fixture::power_overflows")
            + failed("fixture::returns_status_one")
            # Ignored checks are "i" with or without a message.
            + "ii.." + " 11/20\n" + failed("fixture::should_abort_wrong_message")
            + failed("fixture::should_abort_but_passes")
            + "." + " 14/20\n" + failed("fixture::invalid_utf8_then_fails")
            # The last, partial line gets no count.
            + "....."
            + section("failures", list(failure_outputs().items()))
            + summary(passed=10, failed=8, ignored=2, filtered_out=0))
        self.assertOutput(run(FIXTURES, "-q", "--test-threads", "1"), expected, status=101)

    def test_failure_as_first_result_gets_no_count_before_it(self):
        name = "fixture::should_abort_but_passes"
        self.assertOutput(
            run(FIXTURES, "-q", "--test-threads", "1", "--exact", name,
                "fixture::child_thread_prints"),
            header(2) + f"{name} --- FAILED\n" + "."
            + section("failures", [(name, failure_outputs()[name])])
            + summary(passed=1, failed=1, ignored=0, filtered_out=18), status=101)

    def test_ignore_message_line_only_for_a_single_ignored_check(self):
        slow_run = header(1) + "i" + summary(passed=0, failed=0, ignored=1, filtered_out=19)
        cases = [
            (["-q", "--exact", "fixture::ignored_slow"],
             slow_run + "test: fixture::ignored_slow, ignore_message: slow\n\n"),
            # No message, no line.
            (["-q", "--exact", "fixture::ignored"],
             header(1) + "i" + summary(passed=0, failed=0, ignored=1, filtered_out=19)),
            # Two checks, one ignored: no line.
            (["-q", "--test-threads", "1", "--exact", "fixture::ignored_slow", "fixture::passes"],
             header(2) + ".i" + summary(passed=1, failed=0, ignored=1, filtered_out=18)),
            # The detailed report never has it.
            (["--exact", "fixture::ignored_slow"],
             header(1) + "test fixture::ignored_slow ... ignored, slow\n"
             + summary(passed=0, failed=0, ignored=1, filtered_out=19)),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertOutput(run(FIXTURES, *args), expected)

    def test_failures_section_even_when_show_output_adds_successes(self):
        name = "fixture::fails_equality"
        self.assertOutput(
            run(FIXTURES, "-q", "--show-output", "--test-threads", "1", "--exact",
                "fixture::prints_then_passes", name),
            header(2) + "." + " 1/2\n" + f"{name} --- FAILED\n"
            + section("successes", [("fixture::prints_then_passes",
                                     "via cout\nvia cerr\nvia printf\n")])
            + section("failures", [(name, failure_outputs()[name])])
            + summary(passed=1, failed=1, ignored=0, filtered_out=18), status=101)


    def test_benchmark_line_starts_a_line_of_its_own(self):
        def bench_run(*args):
            result = run(FIXTURES, "-q", "--test-threads", "1", *args)
            self.assertEqual((result.stderr, result.status), (b"", 0))
            return re.sub(r": +[\d,]+\.\d\d ns/iter \(\+/- [\d,]+\.\d\d\)\n", ": <BENCH>\n",
                          mask(result.stdout).decode())

        bench_line = "test fixture::bench_sum ... bench: <BENCH>\n"
        # The 19 checks ignored by force: a count closes their line before the benchmark's.
        self.assertEqual(bench_run("--bench"),
                         header(20) + "i" * 19 + " 19/20\n" + bench_line
                         + summary(passed=0, failed=0, ignored=19, filtered_out=0, measured=1))
        # With no character before it, no count either.
        self.assertEqual(bench_run("--bench", "--exact", "fixture::bench_sum"),
                         header(1) + bench_line
                         + summary(passed=0, failed=0, ignored=0, filtered_out=19, measured=1))


class ManyChecks(E2ETestCase):
    def test_lines_of_87_characters_with_progress_counts(self):
        full_lines = 10000 // 87
        expected = (header(10000)
                    + "".join("." * 87 + f" {87 * (line + 1)}/10000\n"
                              for line in range(full_lines))
                    + "." * (10000 - 87 * full_lines)
                    + summary(passed=10000, failed=0, ignored=0, filtered_out=0))
        self.assertOutput(run(MANY, "-q", timeout=120), expected)


if __name__ == "__main__":
    unittest.main()
