"""Aborts that cannot be caught end the whole process with the abort signal, after the output the
check had captured so far (on standard output) and the fault report (on standard error). Thrown
values that are not aborts are ordinary failures."""

import signal
import unittest

from console_expected import header, summary
from harness import ANY, E2ETestCase, FAULTS, call_site, fault_report, like_pattern, mask, run

SUITE = "fixtures/fault_suite.cpp"
FIRST_ABORT_AT = call_site(SUITE, 'velk::abort("first abort")', "velk::abort(")
SECOND_ABORT_AT = call_site(SUITE, 'velk::abort("second abort while unwinding")', "velk::abort(")
SIGABRT = -signal.SIGABRT
FAULT_CHECKS = 10  # the checks of velk-fixture-faults


def run_fault(name, *args):
    return run(FAULTS, "--test-threads", "1", *args, "--exact", name)


class UncatchableAborts(E2ETestCase):
    def assertFullBacktraceAfter(self, stderr, before):
        """Standard error is `before`, then a full backtrace (its lines are the implementation's)
        and no hint."""
        stderr = mask(stderr).decode("utf-8", "replace")
        self.assertTrue(stderr.startswith(before + "stack backtrace:\n"), stderr)
        self.assertRegex(stderr[len(before):], r"^stack backtrace:\n([^\n]+\n)+$")

    def test_abort_while_unwinding_shows_the_captured_output_then_the_report(self):
        name = "faults::abort_while_unwinding"
        first = fault_report(name, FIRST_ABORT_AT, "first abort", hint=True)
        # A report of an abort raised while another is handled always has the full backtrace.
        second = fault_report(name, SECOND_ABORT_AT, "second abort while unwinding")
        printed = header(1) + f"test {name} ... printed before the faults\n"
        # With capture, the first abort was caught into the capture buffer, which the second one
        # puts on standard output before its own report; without, both reports go to standard
        # error as they happen.
        for args, stdout, stderr in (([], printed + first, second),
                                     (["--no-capture"], printed, first + second)):
            with self.subTest(args=args):
                result = run_fault(name, *args)
                self.assertEqual(mask(result.stdout).decode(), stdout)
                self.assertFullBacktraceAfter(result.stderr, stderr)
                self.assertEqual(result.status, SIGABRT)

    def test_exception_leaving_a_noexcept_function_shows_the_captured_output(self):
        name = "faults::exception_leaves_noexcept"
        # The position of a thrown exception is not known; the implementation picks one.
        report = like_pattern(fault_report(name, ANY, "thrown through noexcept").encode())
        for args in ([], ["--no-capture"]):
            with self.subTest(args=args):
                result = run_fault(name, *args)
                self.assertEqual(mask(result.stdout).decode(),
                                 header(1) + f"test {name} ... printed before the fault\n")
                self.assertTrue(report.match(mask(result.stderr)), result.stderr)
                self.assertEqual(result.status, SIGABRT)

    # A single abort that cannot be caught follows the backtrace setting; only an abort raised
    # while another unwinds forces a full backtrace.
    def test_exception_leaving_a_noexcept_function_follows_the_backtrace_setting(self):
        name = "faults::exception_leaves_noexcept"
        self.assertOutputLike(
            run_fault(name),
            header(1) + f"test {name} ... printed before the fault\n",
            fault_report(name, ANY, "thrown through noexcept", hint=True), status=SIGABRT)


class ThrownValues(E2ETestCase):
    def test_std_exception_is_an_ordinary_failure_with_its_message(self):
        name = "faults::throws_std_exception"
        self.assertOutputLike(
            run_fault(name),
            header(1) + f"test {name} ... FAILED\n\nfailures:\n\n---- {name} stdout ----\n"
            + fault_report(name, ANY, "plain exception", hint=True)
            + f"\n\nfailures:\n    {name}\n"
            + summary(passed=0, failed=1, ignored=0, filtered_out=FAULT_CHECKS - 1),
            status=101)

    def test_non_text_value_fails_an_expected_message(self):
        name = "faults::throws_int"
        # The report's message for a value that is not text is the implementation's wording.
        self.assertOutputLike(
            run_fault(name),
            header(1) + f"test {name} - should panic ... FAILED\n\nfailures:\n\n"
            + f"---- {name} stdout ----\n" + fault_report(name, ANY, ANY, hint=True)
            + "note: expected panic with string value,\n found non-string value: `int`\n"
            + '     expected substring: "seven"\n'
            + f"\nfailures:\n    {name}\n"
            + summary(passed=0, failed=1, ignored=0, filtered_out=FAULT_CHECKS - 1),
            status=101)


if __name__ == "__main__":
    unittest.main()
