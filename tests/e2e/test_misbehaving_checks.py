"""Checks that misbehave never cost the results of the others, and never read as a success: an
abort on a thread a check started fails that check alone, a crash by a signal is reported with the
check's output before the signal ends the process, an exit() during the run fails the run,
memory exhaustion on the controlling thread ends it with the fault report, and a check the runner
could not finish for lack of memory says so."""

import json
import os
import resource
import signal
import subprocess
import unittest

from console_expected import header, summary
from harness import ANY, BIN_DIR, E2ETestCase, FAULTS, call_site, clean_env, fault_report, run

SUITE = "fixtures/fault_suite.cpp"
FAULT_CHECKS = 10  # the checks of velk-fixture-faults
CHILD_ABORT_AT = call_site(SUITE, "velk::assert_eq(1, 2)", "velk::assert_eq(")
CHILD = "faults::child_thread_aborts"
CHILD_EXPECTED = "faults::child_thread_aborts_expected"
# Sanitizer runtimes reserve terabytes of address space, so a limit on it cannot be tested there.
SANITIZED = bool(os.environ.get("VELK_SANITIZE"))


def child_report(hint):
    return fault_report("<unnamed>", CHILD_ABORT_AT, "assertion `left == right` failed\n"
                        "  left: 1\n right: 2", hint=hint)


class AbortOnAThreadTheCheckStarted(E2ETestCase):
    def test_fails_the_check_alone_and_the_run_goes_on(self):
        # The child's report lands in the check's output where the child wrote it; the parent
        # carries on after the join, and the next check still runs.
        captured = "child before\n" + child_report(hint=True) + "parent after join\n"
        self.assertOutput(
            run(FAULTS, "--test-threads", "1", "child_thread_aborts"),
            header(2) + f"test {CHILD} ... FAILED\n"
            + f"test {CHILD_EXPECTED} - should panic ... ok\n"
            + f"\nfailures:\n\n---- {CHILD} stdout ----\n{captured}\n"
            + f"\nfailures:\n    {CHILD}\n"
            + summary(passed=1, failed=1, ignored=0, filtered_out=FAULT_CHECKS - 2),
            status=101)

    def test_without_capture_the_report_goes_to_standard_error(self):
        self.assertOutput(
            run(FAULTS, "--test-threads", "1", "--no-capture", "child_thread_aborts"),
            header(2) + f"test {CHILD} ... child before\nparent after join\nFAILED\n"
            + f"test {CHILD_EXPECTED} - should panic ... child before\nparent after join\nok\n"
            + f"\nfailures:\n\nfailures:\n    {CHILD}\n"
            + summary(passed=1, failed=1, ignored=0, filtered_out=FAULT_CHECKS - 2),
            child_report(hint=True) + child_report(hint=False),
            status=101)


class CrashBySignal(E2ETestCase):
    def assertSegfaultReported(self, name, printed):
        """With capture on and off: the check's output, then the report naming it and SIGSEGV."""
        report = f"\nthread '{name}' ({ANY}) crashed with signal SIGSEGV (invalid memory reference)\n"
        for args in ([], ["--no-capture"]):
            with self.subTest(args=args):
                self.assertOutputLike(
                    run(FAULTS, "--test-threads", "1", *args, "--exact", name),
                    header(1) + f"test {name} ... {printed}\n", report,
                    status=-signal.SIGSEGV)

    def test_shows_the_captured_output_then_names_the_check_and_the_signal(self):
        self.assertSegfaultReported("faults::segfault", "before the crash")

    def test_a_stack_overflow_is_reported_like_any_crash(self):
        # The report is written on the check thread's alternate signal stack: its own stack is
        # used up.
        self.assertSegfaultReported("faults::overflows_stack", "before the overflow")

    def test_every_result_before_the_crash_is_written(self):
        # The check after a finished one may get its thread while the finished one's result is
        # written, but must not run before: its crash would take that result with it. Repeated,
        # since the window is a few microseconds wide.
        name = "faults::segfault"
        for args in ([], ["--no-capture"]):
            for attempt in range(20):
                with self.subTest(args=args, attempt=attempt):
                    result = run(FAULTS, "--test-threads", "1", *args, "--exact", CHILD_EXPECTED,
                                 name)
                    self.assertEqual(result.status, -signal.SIGSEGV)
                    self.assertIn(f"test {CHILD_EXPECTED} - should panic ... ".encode(),
                                  result.stdout)
                    self.assertIn(f"ok\ntest {name} ... before the crash\n".encode(),
                                  result.stdout)

    def test_in_a_parallel_run_the_crashing_check_is_named(self):
        name = "faults::segfault"
        result = run(FAULTS, "--test-threads", "2", "--exact", name, CHILD_EXPECTED)
        self.assertEqual(result.status, -signal.SIGSEGV)
        self.assertIn(b"before the crash\n", result.stdout)
        self.assertRegex(result.stderr.decode(),
                         rf"\nthread '{name}' \(\d+\) crashed with signal SIGSEGV ")


class ExitDuringTheRun(E2ETestCase):
    def test_is_never_a_success(self):
        name = "faults::exits_zero"
        for args in ([], ["--no-capture"]):
            with self.subTest(args=args):
                self.assertOutput(
                    run(FAULTS, "--test-threads", "1", *args, "--exact", name),
                    header(1) + f"test {name} ... about to exit\n",
                    f"error: the process was ended by exit() while tests were running: {name}\n",
                    status=101)


@unittest.skipIf(SANITIZED, "address-space limits do not apply under sanitizers")
class MemoryExhaustion(E2ETestCase):
    def test_never_ends_by_a_signal_and_on_the_controlling_thread_gives_the_fault_report(self):
        # velk-big-output's check prints 50 MiB and fails; in JUnit format the controlling thread
        # then builds the document's text of that output. Across a range of address-space limits
        # memory runs out on the check's thread (the check fails), on the controlling thread (the
        # fault report), or not at all; the process always ends with 101, never by a signal, and
        # somewhere in the range it is the controlling thread that runs out.
        path = os.path.join(BIN_DIR, "velk-big-output")
        reports = 0
        for kib in range(90_000, 140_001, 5_000):
            with self.subTest(kib=kib):
                def limit_address_space(kib=kib):
                    resource.setrlimit(resource.RLIMIT_AS, (kib * 1024, kib * 1024))

                completed = subprocess.run(
                    [path, "-Z", "unstable-options", "--format", "junit"],
                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                    env={"PATH": "/usr/bin", "VELK_ALLOW_UNSTABLE": "1"},
                    preexec_fn=limit_address_space, timeout=120)
                self.assertEqual(completed.returncode, 101, completed.stderr)
                stderr = completed.stderr.decode()
                if stderr:
                    self.assertRegex(stderr, r"^\nthread 'main' \(\d+\) panicked at [^\n]*:\n"
                                             r"memory allocation failed\n")
                    reports += 1
        self.assertGreater(reports, 0)


class ChecksTheRunnerCouldNotFinish(E2ETestCase):
    """When memory runs out, the check it runs out for fails and says why, and the checks after it
    still run: none fails without a word."""

    LIMITS = "velk-fixture-limits"
    AFTER = [f"limits::{kind}_{i}" for i in (1, 2, 3) for kind in ("passes", "allocates")]

    def results(self, first, threads):
        """The runner's status, and each check's result event by name."""
        result = run(self.LIMITS, "-Z", "unstable-options", "--format", "json", "--test-threads",
                     threads, "--exact", first, *self.AFTER,
                     env=clean_env(VELK_ALLOW_UNSTABLE="1"))
        events = [json.loads(line) for line in result.stdout.splitlines()]
        return result.status, {event["name"]: event for event in events
                               if event["type"] == "test" and event["event"] != "started"}

    def test_memory_gone_for_good_on_the_checks_thread_fails_that_check_with_the_reason(self):
        # Not even the fault report of the check's bad_alloc can be put together on its thread.
        name = "limits::memory_runs_out_on_its_thread"
        for threads in ("1", "2"):
            with self.subTest(threads=threads):
                status, results = self.results(name, threads)
                self.assertEqual(status, 101)
                self.assertEqual(results.pop(name), {
                    "type": "test", "name": name, "event": "failed",
                    "message": "memory allocation failed, and the runner could not finish the check"})
                self.assertEqual({name: event["event"] for name, event in results.items()},
                                 dict.fromkeys(self.AFTER, "ok"))

    def test_output_that_cannot_be_kept_is_counted_and_later_output_still_kept(self):
        # The standard stream the lost line went through stays usable, for this check and the
        # next.
        name = "limits::output_lost_for_memory"
        result = run(self.LIMITS, "-Z", "unstable-options", "--format", "json", "--show-output",
                     "--test-threads", "1", "--exact", name, "limits::allocates_1",
                     env=clean_env(VELK_ALLOW_UNSTABLE="1"))
        self.assertEqual(result.status, 0)
        outputs = {event["name"]: event.get("stdout") for event in map(json.loads,
                                                                        result.stdout.splitlines())
                   if event["type"] == "test" and event["event"] == "ok"}
        lost = len("a line long enough to need memory of its own\n")
        self.assertEqual(outputs, {
            name: f"printed once memory was back\nerror: {lost} bytes of output were lost: "
                  "memory allocation failed\n",
            "limits::allocates_1": "kept 1000 lines\n"})

    @unittest.skipIf(SANITIZED, "address-space limits do not apply under sanitizers")
    def test_an_address_space_used_up_by_an_earlier_check_leaves_no_failure_unexplained(self):
        # Where memory then runs out (a check's body, the runner's work on a check's thread, the
        # controlling thread) depends on the C library's arenas: repeated, with several threads.
        for threads in ("1", "2", "8"):
            for attempt in range(5):
                with self.subTest(threads=threads, attempt=attempt):
                    status, results = self.results("limits::address_space_used_up", threads)
                    self.assertIn(status, (0, 101))
                    for event in results.values():
                        if event["event"] == "failed":
                            self.assertTrue(event.get("message") or event.get("stdout"), event)


if __name__ == "__main__":
    unittest.main()
