"""Expectations, exception assertions and failure contexts, through velk-fixture-expectations: a
failed expectation is reported where it happens, the check goes on and fails at its end with the
count, in every report format and under velk-ci; a context's lines follow the message of every
report on its thread, crash reports included."""

import os
import signal
import tempfile
import unittest

from ci_harness import run_ci
from console_expected import header, section, summary
from harness import (ANY, E2ETestCase, UNSTABLE, UNSTABLE_ENV, call_site, clean_env,
                     fault_report, lines, mask, run, source_position)
from report_readers import jq_values, junit_cases, schema_diagnostics

FIXTURE = "velk-fixture-expectations"
SOURCE = "fixtures/expectations_suite.cpp"
CHECKS = 11


def at(context, call):
    return call_site(SOURCE, context, call)


def comparison(op, left, right, message=""):
    return (f"expectation `left {op} right` failed{': ' + message if message else ''}\n"
            f"  left: {left}\n right: {right}")


TWO_FAIL = "expect::two_fail_and_the_check_goes_on"


def two_fail_output(hint):
    return (fault_report(TWO_FAIL, at("velk::expect_eq(1 + 1, 3)", "velk::expect_eq("),
                         comparison("==", 2, 3), hint=hint)
            + fault_report(TWO_FAIL, at('velk::expect_true(false, "second")', "velk::expect_true("),
                           "expectation failed: second")
            + "went on\n")


# (call, message) of each failing expectation of expect::predicates, in order.
PREDICATE_FAILURES = [
    ("velk::expect_near(0.1 + 0.2, 0.3, 1e-17)",
     "expectation `|left - right| <= tolerance` failed\n  left: 0.30000000000000004\n right: 0.3\n"
     "  difference: 5.551115123125783e-17\n  tolerance: 1e-17"),
    ("velk::expect_float_eq(0.1f, 0.1)",
     "expectation `left == right within 4 ulps` failed\n  left: 0.10000000149011612\n"
     " right: 0.1\n  difference: 1.4901161138336505e-09 (107374182 ulps)"),
    ("velk::expect_contains(std::vector<int>{1, 2}, 3)",
     "expectation `range contains value` failed\n range: [1, 2]\n value: 3"),
    ('velk::expect_starts_with("velk", "kl")',
     'expectation `text starts with prefix` failed\n  text: "velk"\nprefix: "kl"'),
    ('velk::expect_ends_with("velk", "v", "a suffix")',
     'expectation `text ends with suffix` failed: a suffix\n  text: "velk"\nsuffix: "v"'),
    ('velk::expect_matches("v1", "v[a-z]")',
     'expectation `text matches regex` failed\n  text: "v1"\n regex: "v[a-z]"'),
    ("velk::expect_eq(std::vector<int>{1, 2}, std::vector<int>{1, 3})",
     "expectation `left == right` failed\n  left: [1, 2]\n right: [1, 3]\n"
     "  first difference at index 1\n  left[1]: 2\n right[1]: 3"),
]


# (name, result word, captured output, note) of every check, in name order, as a run with one
# thread reports them: the first fault report of the process (context::in_a_loop's) carries the
# backtrace hint.
RESULTS = [
    ("context::crash", "ignored, crashes the process", None, None),
    ("context::in_a_loop", "FAILED",
     fault_report("context::in_a_loop", at("velk::expect_eq(rows[i], i + 1)", "velk::expect_eq("),
                  comparison("==", 4, 3) + "\n  context: row 2", hint=True),
     "1 expectation failed"),
    ("expect::all_hold", "ok", None, None),
    # Aborted as it was expected to, but an expectation failed on the way.
    ("expect::and_the_expected_abort", "FAILED",
     fault_report("expect::and_the_expected_abort", at("velk::expect_gt(1, 2)", "velk::expect_gt("),
                  comparison(">", 1, 2))
     + fault_report("expect::and_the_expected_abort", at('velk::abort("boom")', "velk::abort("),
                    "boom"),
     "1 expectation failed"),
    # The worker's expectation counts for the check that started it.
    ("expect::on_a_started_thread", "FAILED",
     fault_report("<unnamed>", at('velk::expect_lt(5, 1, "from the worker")', "velk::expect_lt("),
                  comparison("<", 5, 1, "from the worker")),
     "1 expectation failed"),
    # Each predicate's expectation form reports in its assertion's shape, and the check goes on.
    ("expect::predicates", "FAILED",
     "".join(fault_report("expect::predicates", at(context, context[:context.index("(") + 1]),
                          message)
             for context, message in PREDICATE_FAILURES),
     "7 expectations failed"),
    # The assertion's abort decides the outcome: no note, both reports in the output.
    ("expect::then_an_assertion", "FAILED",
     fault_report("expect::then_an_assertion", at("velk::expect_ne(1, 1)", "velk::expect_ne("),
                  comparison("!=", 1, 1))
     + fault_report("expect::then_an_assertion",
                    at('velk::assert_true(false, "stopped here")', "velk::assert_true("),
                    "assertion failed: stopped here"),
     None),
    (TWO_FAIL, "FAILED", two_fail_output(hint=False), "2 expectations failed"),
    ("throws::another_type", "FAILED",
     fault_report("throws::another_type",
                  at("velk::assert_throws<std::out_of_range>([] { throw std::runtime_error",
                     "velk::assert_throws<std::out_of_range>("),
                  'assertion `throws std::out_of_range` failed: `std::runtime_error` was thrown: '
                  '"boom"'),
     None),
    ("throws::expectations", "FAILED",
     fault_report("throws::expectations",
                  at("velk::expect_throws<std::exception>([] {})",
                     "velk::expect_throws<std::exception>("),
                  "expectation `throws std::exception` failed: nothing was thrown")
     + fault_report("throws::expectations",
                    at("velk::expect_nothrow([] { throw 7; })", "velk::expect_nothrow("),
                    "expectation `does not throw` failed: a value of type `int` was thrown"),
     "2 expectations failed"),
    ("throws::holds", "ok", None, None),
]
FAILED = [name for name, word, _, _ in RESULTS if word == "FAILED"]


class PrettyReport(E2ETestCase):
    def test_every_failure_is_reported_where_it_happens_and_counted_at_the_end(self):
        mode = {"expect::and_the_expected_abort": " - should panic"}
        entries = [(name, output + (f"note: {note}" if note else ""))
                   for name, word, output, note in RESULTS if word == "FAILED"]
        expected = (header(CHECKS)
                    + "".join(f"test {name}{mode.get(name, '')} ... {word}\n"
                              for name, word, _, _ in RESULTS)
                    + section("failures", entries)
                    + summary(passed=2, failed=8, ignored=1, filtered_out=0))
        self.assertOutput(run(FIXTURE, "--test-threads", "1"), expected, status=101)

    def test_without_capture_the_reports_go_to_standard_error(self):
        self.assertOutput(
            run(FIXTURE, "--test-threads", "1", "--no-capture", "--exact", TWO_FAIL),
            header(1) + f"test {TWO_FAIL} ... went on\nFAILED\n"
            + section("failures", [(TWO_FAIL, "note: 2 expectations failed")])
            + summary(passed=0, failed=1, ignored=0, filtered_out=CHECKS - 1),
            two_fail_output(hint=True).replace("went on\n", ""),
            status=101)

    def test_a_crash_report_shows_the_context_it_can_show_safely(self):
        self.assertOutputLike(
            run(FIXTURE, "--test-threads", "1", "--ignored", "--exact", "context::crash"),
            header(1) + "test context::crash ... ",
            f"\nthread 'context::crash' ({ANY}) crashed with signal SIGSEGV (invalid memory "
            "reference)\n  context: row 3 <double: not shown in a crash report>\n",
            status=-signal.SIGSEGV)


class OtherFormats(E2ETestCase):
    def test_terse(self):
        result = run(FIXTURE, "--test-threads", "1", "-q", "--exact", TWO_FAIL, "expect::all_hold")
        self.assertOutput(
            result,
            header(2) + f". 1/2\n{TWO_FAIL} --- FAILED\n"
            + section("failures", [(TWO_FAIL, two_fail_output(hint=True)
                                    + "note: 2 expectations failed")])
            + summary(passed=1, failed=1, ignored=0, filtered_out=CHECKS - 2),
            status=101)

    def test_json_fails_the_check_with_the_count_as_its_message(self):
        result = run(FIXTURE, *UNSTABLE, "--format", "json", "--exact", TWO_FAIL,
                     env=clean_env(**UNSTABLE_ENV))
        self.assertEqual(result.status, 101)
        events = jq_values(result.stdout)
        events[2]["stdout"] = mask(events[2]["stdout"].encode()).decode()
        self.assertEqual(events[2], {"type": "test", "name": TWO_FAIL, "event": "failed",
                                     "stdout": two_fail_output(hint=True),
                                     "message": "2 expectations failed"})
        self.assertEqual(events[3]["event"], "failed")

    def test_junit_has_the_failure_with_the_count_and_the_reports(self):
        result = run(FIXTURE, *UNSTABLE, "--format", "junit", "--exact", TWO_FAIL,
                     "expect::all_hold", env=clean_env(**UNSTABLE_ENV))
        self.assertEqual(result.status, 101)
        cases = {case["name"]: case for case in junit_cases(result.stdout)[1]}
        self.assertEqual(cases["two_fail_and_the_check_goes_on"]["results"],
                         [("Failure", "assert", "2 expectations failed")])
        self.assertEqual(mask(cases["two_fail_and_the_check_goes_on"]["system_out"].encode()),
                         two_fail_output(hint=True).encode())
        self.assertEqual(cases["all_hold"]["results"], [])


def ci_failures(*args):
    """velk-ci's status and, by test name, each failure's (message, text) in its document."""
    from junitparser import JUnitXml  # Debian's python3-junitparser

    with tempfile.TemporaryDirectory() as folder:
        junit = os.path.join(folder, "expectations.xml")
        result = run_ci("--junit", junit, runner=FIXTURE, runner_args=args)
        with open(junit, "rb") as document:
            xml = document.read()
    return result.status, xml, {case.name: [(r.message, r.text) for r in case.result]
                                for suite in JUnitXml.fromstring(xml) for case in suite}


class UnderVelkCi(E2ETestCase):
    def test_a_check_with_failed_expectations_is_a_failure(self):
        status, _, failures = ci_failures("--skip", "context::crash")
        self.assertEqual(status, 1)
        self.assertEqual(failures["all_hold"], [])
        self.assertEqual(sorted(name for name, found in failures.items() if found),
                         sorted(name.split("::")[1] for name in FAILED))

    def test_the_failure_leads_with_the_first_expectation_and_lists_the_rest(self):
        first = at("velk::expect_eq(1 + 1, 3)", "velk::expect_eq(")
        second = at('velk::expect_true(false, "second")', "velk::expect_true(")
        throws = at("velk::expect_throws<std::exception>([] {})",
                    "velk::expect_throws<std::exception>(")
        nothrow = at("velk::expect_nothrow([] { throw 7; })", "velk::expect_nothrow(")
        worker = at('velk::expect_lt(5, 1, "from the worker")', "velk::expect_lt(")
        checks = [TWO_FAIL, "expect::on_a_started_thread", "throws::expectations"]
        captured = {
            "two_fail_and_the_check_goes_on": (
                comparison("==", 2, 3),
                f"{first}\n2 expectations failed\n{second}: expectation failed: second\n"
                "went on"),
            "on_a_started_thread": (comparison("<", 5, 1, "from the worker"),
                                    f"{worker}\n1 expectation failed"),
            "expectations": (
                "expectation `throws std::exception` failed: nothing was thrown",
                f"{throws}\n2 expectations failed\n{nothrow}: expectation `does not throw` "
                "failed: a value of type `int` was thrown"),
        }
        # Without capture, a check's thread's reports are still its own; a started thread's
        # are the runner's, and the count is all there is.
        uncaptured = {
            **captured,
            "two_fail_and_the_check_goes_on": (
                comparison("==", 2, 3),
                f"{first}\n2 expectations failed\n{second}: expectation failed: second"),
            "on_a_started_thread": ("1 expectation failed",
                                    "{}:{}".format(*source_position(
                                        SOURCE, 'VELK_CHECK("expect::on_a_started_thread")')[:2])),
        }
        for args, expected in ((["--exact", *checks], captured),
                               (["--no-capture", "--exact", *checks], uncaptured)):
            with self.subTest(args=args):
                status, document, failures = ci_failures(*args)
                self.assertEqual(status, 1)
                self.assertEqual(schema_diagnostics(document), {})
                self.assertEqual(failures, {name: [found] for name, found in expected.items()})


if __name__ == "__main__":
    unittest.main()
