"""The detailed console report of the fixture suite: every outcome, the captured-output sections and
the summary, with one and with two threads, and how the selection options shape a run."""

import os
import re
import tempfile
import unittest

from console_expected import failure_outputs, header, result_line, section, summary
from fixture_facts import DOC_NAME, OVERFLOW_AT, SUITE_NAMES, SUITE_RESULTS
from harness import (E2ETestCase, FIXTURES, HINT, MANY, UNSTABLE, UNSTABLE_ENV, clean_env,
                     fault_report, mask, run)

FAILING = list(failure_outputs())


class WholeRun(E2ETestCase):
    def test_one_thread_reports_in_registry_order(self):
        expected = (header(20) + "".join(result_line(name) + "\n" for name in SUITE_NAMES)
                    + section("failures", list(failure_outputs().items()))
                    + summary(passed=10, failed=8, ignored=2, filtered_out=0))
        self.assertOutput(run(FIXTURES, "--test-threads", "1"), expected, status=101)

    def test_two_threads_report_in_finishing_order(self):
        result = run(FIXTURES, "--test-threads", "2")
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.status, 101)
        text = mask(result.stdout).decode()
        self.assertTrue(text.startswith(header(20)), text)
        # Head and word form one line even when checks finish out of order.
        result_lines = text[len(header(20)):].split("\n")[:20]
        self.assertCountEqual(result_lines, [result_line(name) for name in SUITE_NAMES])
        # Blocks follow the order in which the failures arrived; the sorted names do not.
        arrived = [name for name in (line[len("test "):].split(" ")[0] for line in result_lines)
                   if name in FAILING]
        self.assertCountEqual(arrived, FAILING)
        rest = text[len(header(20)) + sum(len(line) + 1 for line in result_lines):]
        self.assertEqual(text.count(HINT), 1, "exactly one backtrace hint in the process")
        # Which of the concurrently failing checks reported first is a race; the hint belongs to
        # exactly that report.
        candidates = []
        for first in arrived:
            outputs = failure_outputs(hint_in=first)
            candidates.append(section("failures", [(name, outputs[name]) for name in arrived])
                              + summary(passed=10, failed=8, ignored=2, filtered_out=0))
        if rest not in candidates:
            self.assertEqual(rest, candidates[0])

    def test_only_the_first_fault_report_of_the_process_has_the_hint(self):
        # The expected abort reports first, though its output is never shown.
        name = "fixture::invalid_utf8_then_fails"
        self.assertOutput(
            run(FIXTURES, "--test-threads", "1", "--exact", "fixture::should_abort", name),
            header(2) + result_line("fixture::should_abort") + "\n" + result_line(name) + "\n"
            + section("failures", [(name, failure_outputs(hint_in=None)[name])])
            + summary(passed=1, failed=1, ignored=0, filtered_out=18),
            status=101)


class ShowOutput(E2ETestCase):
    def test_successes_section_lists_captured_output_of_passing_checks(self):
        overflow_report = fault_report("fixture::should_abort_overflow", OVERFLOW_AT,
                                       "attempt to multiply with overflow", hint=True)
        entries = [
            ("fixture::passes", ""),
            ("fixture::prints_then_passes", "via cout\nvia cerr\nvia printf\n"),
            # The expected abort still writes its report, the first of this process.
            ("fixture::should_abort_overflow", overflow_report),
            # Output of a thread the check starts lands in the check's capture.
            ("fixture::child_thread_prints", "from child thread\n"),
        ]
        result = run(FIXTURES, "--show-output", "--test-threads", "1", "--exact",
                     *(name for name, _ in entries))
        expected = (header(4) + "".join(result_line(name) + "\n" for name, _ in entries)
                    + section("successes", entries)
                    + summary(passed=4, failed=0, ignored=0, filtered_out=16))
        self.assertOutput(result, expected)

    def test_without_the_option_there_is_no_successes_section(self):
        result = run(FIXTURES, "--test-threads", "1", "--exact", "fixture::prints_then_passes")
        self.assertOutput(result, header(1) + result_line("fixture::prints_then_passes") + "\n"
                          + summary(passed=1, failed=0, ignored=0, filtered_out=19))


class Selection(E2ETestCase):
    def test_selection_options(self):
        # (arguments, (name, result word) lines, passed, ignored, filtered out)
        cases = [
            (["--exact", "fixture::passes"], [("fixture::passes", "ok")], 1, 0, 19),
            # Substring filters, any of several; registry order is kept.
            (["integration", "fixture::passes"],
             [("fixture::passes", "ok"), ("fixture::integration_passes", "ok")], 2, 0, 18),
            # With --exact, skip values are whole names too.
            (["--exact", "fixture::passes", "fixture::sleeps_150ms", "--skip", "sleeps"],
             [("fixture::passes", "ok"), ("fixture::sleeps_150ms", "ok")], 2, 0, 18),
            (["--exact", "fixture::passes", "fixture::sleeps_150ms", "--skip",
              "fixture::sleeps_150ms"], [("fixture::passes", "ok")], 1, 0, 19),
            (["ignored", "--skip", "slow"], [("fixture::ignored", "ignored")], 0, 1, 19),
            # Selected ignored checks run and are no longer ignored.
            (["--ignored"], [("fixture::ignored", "ok"), ("fixture::ignored_slow", "ok")],
             2, 0, 18),
            (["--include-ignored", "ignored"],
             [("fixture::ignored", "ok"), ("fixture::ignored_slow", "ok")], 2, 0, 18),
            (["--include-ignored", "--exact", "fixture::passes"], [("fixture::passes", "ok")],
             1, 0, 19),
            # Expected-abort checks dropped, even when a filter names them.
            ([*UNSTABLE, "--exclude-should-panic", "--exact", "fixture::passes",
              "fixture::should_abort"], [("fixture::passes", "ok")], 1, 0, 19),
            ([*UNSTABLE, "--exclude-should-panic", "abort"], [], 0, 0, 20),
            # A filter that matches nothing: an empty run that passes.
            (["no_such_check"], [], 0, 0, 20),
        ]
        for args, results, passed, ignored, filtered_out in cases:
            with self.subTest(args=args):
                expected = (header(len(results))
                            + "".join(f"test {name} ... {word}\n" for name, word in results)
                            + summary(passed=passed, failed=0, ignored=ignored,
                                      filtered_out=filtered_out))
                self.assertOutput(run(FIXTURES, "--test-threads", "1", *args,
                                      env=clean_env(**UNSTABLE_ENV)), expected)

    def test_shuffle_seed_is_noted_in_the_header_and_fixes_the_order(self):
        names = ["fixture::passes", "fixture::integration_passes", "fixture::sleeps_150ms",
                 "fixture::child_thread_prints"]
        args = [*UNSTABLE, "--shuffle-seed", "42", "--test-threads", "1", "--exact", *names]
        first = run(FIXTURES, *args, env=clean_env(**UNSTABLE_ENV))
        text = mask(first.stdout).decode()
        self.assertTrue(text.startswith("\nrunning 4 tests (shuffle seed: 42)\n"), text)
        order = re.findall(r"^test (\S+) \.\.\. ok$", text, re.MULTILINE)
        self.assertCountEqual(order, names)
        self.assertTrue(text.endswith(summary(passed=4, failed=0, ignored=0, filtered_out=16)))
        second = run(FIXTURES, *args, env=clean_env(**UNSTABLE_ENV))
        self.assertOutput(second, text)
        # The seed shows even for a single check.
        self.assertOutput(
            run(FIXTURES, *UNSTABLE, "--shuffle-seed", "42", "--exact", "fixture::passes",
                env=clean_env(**UNSTABLE_ENV)),
            header(1, seed=42) + "test fixture::passes ... ok\n"
            + summary(passed=1, failed=0, ignored=0, filtered_out=19))


class Listing(E2ETestCase):
    def test_listing_names_kinds_and_counts(self):
        kinds = "".join(f"{name}: {'benchmark' if name == 'fixture::bench_sum' else 'test'}\n"
                        for name in SUITE_NAMES)
        cases = [
            ([], kinds + "\n19 tests, 1 benchmark\n"),
            (["--ignored"], "fixture::ignored: test\nfixture::ignored_slow: test\n"
                            "\n2 tests, 0 benchmarks\n"),
            (["--exact", "fixture::bench_sum"], "fixture::bench_sum: benchmark\n"
                                                "\n0 tests, 1 benchmark\n"),
            # Nothing selected: no empty line before the count.
            (["no_such_check"], "0 tests, 0 benchmarks\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                self.assertOutput(run(FIXTURES, "--list", *args), expected)



class ManyChecks(E2ETestCase):
    # 10,000 declared checks: a listing is several blocks of gathered output (or, with a log file,
    # one write per line), and a filter picks its checks out of the compact records.
    NAMES = [f"many::check_{i:05}" for i in range(10000)]

    def test_listing_every_check_in_registry_order(self):
        expected = ("".join(f"{name}: test\n" for name in self.NAMES)
                    + "\n10000 tests, 0 benchmarks\n")
        with tempfile.TemporaryDirectory() as folder:
            for extra, warning in (([], ""), (["--logfile", os.path.join(folder, "log")],
                                              "warning: `--logfile` is deprecated")):
                with self.subTest(extra=extra):
                    self.assertOutput(run(MANY, "--list", *extra), expected, warning)

    def test_filters_select_from_a_large_registry(self):
        chosen = [name for name in self.NAMES if "check_0409" in name or "check_0819" in name]
        expected = (header(20) + "".join(f"test {name} ... ok\n" for name in chosen)
                    + summary(passed=20, failed=0, ignored=0, filtered_out=9980))
        self.assertOutput(run(MANY, "--test-threads", "1", "check_0819", "check_0409"), expected)
        self.assertOutput(run(MANY, "--list", "check_0819", "check_0409"),
                          "".join(f"{name}: test\n" for name in chosen)
                          + "\n20 tests, 0 benchmarks\n")


BENCH_LINE = re.compile(r"test fixture::bench_sum \.\.\. bench: (?P<median>.{14}) ns/iter "
                        r"\(\+/- (?P<spread>[^)]*)\)\n")
# Grouped by thousands with ",", two decimals.
GROUPED = re.compile(r"\d{1,3}(,\d{3})*\.\d\d")


class Benchmarks(E2ETestCase):
    def test_bench_measures_benchmarks_and_reports_checks_ignored(self):
        # The checks with a mode are left to the test below.
        result = run(FIXTURES, "--bench", "--test-threads", "1", "--skip", "should", "--skip",
                     "src/lib.cpp")
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.status, 0)
        text = mask(result.stdout).decode()
        # Checks are ignored by force, without running.
        ignored = "".join(f"test {name} ... {word if word.startswith('ignored') else 'ignored'}\n"
                          for name, mode, word in SUITE_RESULTS
                          if name != "fixture::bench_sum" and not mode)
        self.assertTrue(text.startswith(header(15) + ignored), text)
        bench = text[len(header(15) + ignored):]
        match = BENCH_LINE.match(bench)
        self.assertIsNotNone(match, bench)
        self.assertRegex(match["median"].lstrip(" "), "^" + GROUPED.pattern + "$")
        self.assertRegex(match["spread"], "^" + GROUPED.pattern + "$")
        self.assertEqual(bench[match.end():],
                         summary(passed=0, failed=0, ignored=14, filtered_out=5, measured=1))

    # Checks ignored by force keep their `ignore` flag clear, so their line head keeps its mode.
    def test_checks_ignored_by_force_keep_their_mode(self):
        self.assertOutput(
            run(FIXTURES, "--bench", "--test-threads", "1", "--exact", "fixture::should_abort",
                DOC_NAME),
            header(2) + "test fixture::should_abort - should panic ... ignored\n"
            + f"test {DOC_NAME} - compile ... ignored\n"
            + summary(passed=0, failed=0, ignored=2, filtered_out=18))

    def test_bench_with_test_runs_both(self):
        result = run(FIXTURES, "--bench", "--test", "--test-threads", "1", "--exact",
                     "fixture::passes", "fixture::bench_sum")
        text = mask(result.stdout).decode()
        prefix = header(2) + "test fixture::passes ... ok\n"
        self.assertTrue(text.startswith(prefix), text)
        self.assertRegex(text[len(prefix):], "^" + BENCH_LINE.pattern)
        self.assertTrue(text.endswith(summary(passed=1, failed=0, ignored=0, filtered_out=18,
                                              measured=1)))
        self.assertEqual(result.status, 0)


if __name__ == "__main__":
    unittest.main()
