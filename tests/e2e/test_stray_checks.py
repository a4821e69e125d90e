"""Checks whose effects stray past their own end or their own process: a thread that outlives its
check and fails, throws or crashes later never goes unseen and is blamed on its check; a forked
child is no runner; turning off the standard streams' synchronisation with C stdio loses no
output; a check that ends its own thread or throws an exception without a message fails alone."""

import json
import os
import signal
import unittest

from ci_harness import run_ci
from console_expected import header, section, summary
from harness import (ANY, E2ETestCase, UNSTABLE, UNSTABLE_ENV, call_site, clean_env, fault_report,
                     mask, run)
from report_readers import xmllint_string

STRAYS = "velk-fixture-strays"
SOURCE = "fixtures/stray_suite.cpp"
CHECKS = 15  # the checks of velk-fixture-strays
FAIL_AT = call_site(SOURCE, "velk::assert_eq(1, 2); }", "velk::assert_eq(")
ASSERTION = "assertion `left == right` failed\n  left: 1\n right: 2"
WAITS = "strays::waits_for_the_stray"
# A fork in a multithreaded process is not supported under ThreadSanitizer.
TSAN = os.environ.get("VELK_SANITIZE") == "thread"


def declared_at(name):
    return call_site(SOURCE, f'"{name}"', "check(")


def failed_summary(passed, failed, filtered_out):
    """The summary line of a run that failed although no result says so."""
    return summary(passed=passed, failed=failed, ignored=0, filtered_out=filtered_out).replace(
        "test result: ok.", "test result: FAILED.")


def late_line(check, message):
    return f"error: a thread started by {check} failed after the check's result was reported: " \
           f"{message}\n"


# A stray thread's way to fail: (check, abort message, the fault report it writes).
LATE_FAULTS = [
    ("strays::thread_fails_later", ASSERTION,
     fault_report("<unnamed>", FAIL_AT, ASSERTION, hint=True)),
    ("strays::thread_throws_later", "thrown after its check ended",
     fault_report("<unnamed>", "<unknown>", "thrown after its check ended", hint=True)),
]


class ThreadFailingAfterItsCheck(E2ETestCase):
    def test_fails_the_run_and_names_its_check_with_capture_on_and_off(self):
        # The stray fails while the next check runs, after its own check was reported ok: the
        # results stand, the run fails, and standard error shows the fault report (which, with
        # capture on, the check's captured output can no longer take) and the line that names
        # the check.
        for check, message, report in LATE_FAULTS:
            for args in ([], ["--no-capture"]):
                with self.subTest(check=check, args=args):
                    self.assertOutput(
                        run(STRAYS, "--test-threads", "1", *args, "--exact", check, WAITS),
                        header(2) + f"test {check} ... ok\ntest {WAITS} ... ok\n"
                        + failed_summary(passed=2, failed=0, filtered_out=CHECKS - 2),
                        report + late_line(check, message), status=101)

    def test_before_its_check_is_reported_it_still_fails_the_check(self):
        # The thread fails after the body has returned, while the check's thread ends.
        check = "strays::thread_fails_before_the_result"
        self.assertOutput(
            run(STRAYS, "--test-threads", "1", "--exact", check),
            header(1) + f"test {check} ... FAILED\n"
            + section("failures", [(check, fault_report("<unnamed>", FAIL_AT, ASSERTION,
                                                        hint=True))])
            + summary(passed=0, failed=1, ignored=0, filtered_out=CHECKS - 1),
            status=101)

    def test_json_stream_has_a_line_for_it_and_a_failed_suite(self):
        check, message, report = LATE_FAULTS[0]
        result = run(STRAYS, *UNSTABLE, "--format", "json", "--test-threads", "1", "--exact",
                     check, WAITS, env=clean_env(**UNSTABLE_ENV))
        self.assertEqual(result.status, 101)
        events = [json.loads(line) for line in result.stdout.decode().splitlines()]
        self.assertEqual([(event["type"], event.get("name"), event["event"]) for event in events],
                         [("suite", None, "started"), ("test", check, "started"),
                          ("test", check, "ok"), ("test", WAITS, "started"),
                          ("test", WAITS, "ok"), ("test", check, "late_failure"),
                          ("suite", None, "failed")])
        late = events[5]
        self.assertEqual({key: value for key, value in late.items() if key != "stdout"},
                         {"type": "test", "name": check, "event": "late_failure",
                          "message": message})
        self.assertEqual(mask(late["stdout"].encode()).decode(), report)
        self.assertEqual((events[6]["passed"], events[6]["failed"]), (2, 0))

    def test_junit_document_counts_it_as_an_error_and_shows_it(self):
        check, message, _ = LATE_FAULTS[0]
        result = run(STRAYS, *UNSTABLE, "--format", "junit", "--test-threads", "1", "--exact",
                     check, WAITS, env=clean_env(**UNSTABLE_ENV))
        self.assertEqual(result.status, 101)
        suite = "/testsuites/testsuite"
        self.assertEqual(xmllint_string(result.stdout, f"{suite}/@errors"), "1")
        self.assertEqual(xmllint_string(result.stdout, f"{suite}/@failures"), "0")
        system_err = xmllint_string(result.stdout, f"{suite}/system-err")
        self.assertRegex(system_err, r"^\nthread '<unnamed>' \(\d+\) panicked at " + FAIL_AT)
        self.assertTrue(system_err.endswith(late_line(check, message)), system_err)

    # velk-ci reads the late_failure line and takes the check's result back.
    def test_velk_ci_fails_that_check(self):
        check = LATE_FAULTS[0][0]
        result = run_ci(runner=STRAYS, runner_args=["--test-threads", "1", "thread_fails_later",
                                                    "waits"])
        self.assertEqual(result.status, 1)
        self.assertIn(f"check {check} ... FAILED\n", result.stdout.decode())

    def test_one_that_fails_while_the_process_exits_still_fails_it(self):
        # The run is over and reported ok; the stray fails while exit handlers run.
        check = "strays::thread_fails_at_exit"
        report = fault_report("<unnamed>", FAIL_AT, ASSERTION, hint=True)
        for args in ([], ["--no-capture"]):
            with self.subTest(args=args):
                self.assertOutput(
                    run(STRAYS, "--test-threads", "1", *args, "--exact", check, timeout=30),
                    header(1) + f"test {check} ... ok\n"
                    + summary(passed=1, failed=0, ignored=0, filtered_out=CHECKS - 1),
                    report + late_line(check, ASSERTION), status=101)


class ThreadCrashingAfterItsCheck(E2ETestCase):
    CHECK = "strays::thread_crashes_later"

    def test_the_crash_report_names_the_check_that_started_it(self):
        crash = f"\nthread '{self.CHECK}' ({ANY}) crashed with signal SIGSEGV " \
                "(invalid memory reference)\n"
        for args in ([], ["--no-capture"]):
            with self.subTest(args=args):
                self.assertOutputLike(
                    run(STRAYS, "--test-threads", "1", *args, "--exact", self.CHECK, WAITS),
                    header(2) + f"test {self.CHECK} ... ok\ntest {WAITS} ... ", crash,
                    status=-signal.SIGSEGV)

    # The crash line names the check that started the thread, though it had finished.
    def test_velk_ci_blames_that_check_and_not_the_one_running(self):
        result = run_ci(runner=STRAYS,
                        runner_args=["--test-threads", "1", "thread_crashes_later", "waits"])
        self.assertEqual(result.status, 1)
        console = result.stdout.decode()
        self.assertIn(f"check {self.CHECK} ... CRASHED\n", console)
        self.assertNotIn(f"check {WAITS} ... CRASHED", console)
        self.assertIn(f"check {WAITS} ... ok\n", console)


@unittest.skipIf(TSAN, "ThreadSanitizer does not support a fork in a multithreaded process")
class ForkedChild(E2ETestCase):
    def test_exits_fails_returns_and_crashes_as_its_own_process(self):
        # Each check asserts how its child ended; the child writes nothing of the runner's (no
        # exit-guard line, no captured output of its parent, no crash line), only its own fault
        # report.
        cases = [
            ("strays::child_exits_zero", ""),
            ("strays::child_fails_an_assertion",
             fault_report("strays::child_fails_an_assertion", FAIL_AT, ASSERTION, hint=True)),
            ("strays::child_returns_from_the_body", ""),
            ("strays::child_crashes", ""),
        ]
        for name, stderr in cases:
            for args, printed in (([], ""), (["--no-capture"],
                                             "printed by the parent before the fork\n")):
                with self.subTest(name=name, args=args):
                    self.assertOutput(
                        run(STRAYS, "--test-threads", "1", *args, "--exact", name, timeout=30),
                        header(1) + f"test {name} ... {printed}ok\n"
                        + summary(passed=1, failed=0, ignored=0, filtered_out=CHECKS - 1),
                        stderr)


class StdioSyncTurnedOff(E2ETestCase):
    UNSYNC = "strays::turns_off_stdio_sync"
    NEXT = "strays::prints_after_the_sync_is_off"

    def test_output_of_that_check_and_the_next_is_captured(self):
        self.assertOutput(
            run(STRAYS, "--test-threads", "1", "--show-output", "--exact", self.UNSYNC,
                self.NEXT),
            header(2) + f"test {self.UNSYNC} ... ok\ntest {self.NEXT} ... ok\n"
            + section("successes", [(self.UNSYNC, "cout before\ncout after\nprintf after\n"),
                                    (self.NEXT, "cout in the next check\n")])
            + summary(passed=2, failed=0, ignored=0, filtered_out=CHECKS - 2))

    def test_without_capture_it_is_shown_in_place(self):
        self.assertOutput(
            run(STRAYS, "--test-threads", "1", "--no-capture", "--exact", self.UNSYNC, self.NEXT),
            header(2) + f"test {self.UNSYNC} ... cout before\ncout after\nprintf after\nok\n"
            + f"test {self.NEXT} ... cout in the next check\nok\n"
            + summary(passed=2, failed=0, ignored=0, filtered_out=CHECKS - 2))


class UnusualEndings(E2ETestCase):
    ENDS = "strays::ends_its_own_thread"
    NULL_WHAT = "strays::throws_a_null_what"
    STARTED = "strays::started_thread_ends_itself"
    ENDED = "the check's thread was ended (pthread_exit or cancellation) before the check returned"

    def test_each_fails_its_check_alone_and_the_run_goes_on(self):
        outputs = {
            self.ENDS: "before pthread_exit\n"
            + fault_report(self.ENDS, declared_at(self.ENDS), self.ENDED, hint=True),
            self.NULL_WHAT: fault_report(
                self.NULL_WHAT, declared_at(self.NULL_WHAT),
                "aborted with an exception of type `strays::NullWhat` whose what() is null"),
        }
        self.assertOutput(
            run(STRAYS, "--test-threads", "1", "--exact", self.ENDS, self.NULL_WHAT, self.STARTED),
            header(3) + f"test {self.ENDS} ... FAILED\ntest {self.NULL_WHAT} ... FAILED\n"
            + f"test {self.STARTED} ... ok\n"
            + section("failures", list(outputs.items()))
            + summary(passed=1, failed=2, ignored=0, filtered_out=CHECKS - 3),
            status=101)

    def test_several_at_once_too(self):
        result = run(STRAYS, "--test-threads", "3", "--exact", self.ENDS, self.NULL_WHAT,
                     self.STARTED)
        self.assertEqual((result.stderr, result.status), (b"", 101))
        out = result.stdout.decode()
        for line in (f"test {self.ENDS} ... FAILED\n", f"test {self.NULL_WHAT} ... FAILED\n",
                     f"test {self.STARTED} ... ok\n", "1 passed; 2 failed;"):
            self.assertIn(line, out)


if __name__ == "__main__":
    unittest.main()
