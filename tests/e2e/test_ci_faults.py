"""velk-ci over checks that crash, exit and hang: each costs one result, the rest still run, and
the console report and the JUnit document say which check did what."""

import os
import tempfile
import unittest

from ci_harness import FAULT_SOURCE, ci_mask, run_ci, without_stacks
from fixture_facts import registered_at
from harness import E2ETestCase, FAULTS, HINT, call_site, clean_env, lines, mask, run
from report_readers import junit_cases, schema_diagnostics

# A deterministic slice of the fault fixture: two failures, a crash, an exit and a hang, one
# check at a time.
SLICE = ["--test-threads", "1", "throws", "segfault", "exits_zero", "hangs"]


def line_of(name):
    return registered_at(name, FAULT_SOURCE)[1]


def panic(name, message, hint=False):
    where = call_site(FAULT_SOURCE, f'velk::check("{name}"')
    return f"\nthread '{name}' (<TID>) panicked at {where}:\n{message}\n" + (HINT if hint else "")


def expected_console():
    segv = "crashed with signal SIGSEGV (invalid memory reference)"
    exited = "ended the runner by exit() during the run"
    int_message = ("expected panic with string value,\n found non-string value: `int`\n"
                   '     expected substring: "seven"')
    return (
        lines("", "running 5 checks of velk-fixture-faults",
              "check faults::throws_std_exception ... FAILED",
              "check faults::throws_int ... FAILED",
              "check faults::segfault ... CRASHED",
              f"runner ended early: faults::segfault {segv}; 2 checks run again in a new one",
              "check faults::exits_zero ... CRASHED",
              f"runner ended early: faults::exits_zero {exited}; 1 check run again in a new one",
              "check faults::hangs ... TIMED OUT",
              "runner ended early: faults::hangs timed out; the runner was killed",
              "", "failures:", "", "---- faults::throws_std_exception ----").decode()
        + panic("faults::throws_std_exception", "plain exception", hint=True)
        + "\n---- faults::throws_int ----\n"
        + panic("faults::throws_int", "aborted with a value of type `int`")
        + f"note: {int_message}\n\n"
        + lines("---- faults::segfault ----", "before the crash", f"note: {segv}",
                "runner's standard error:", "",
                f"thread 'faults::segfault' (<TID>) {segv}", "",
                "---- faults::exits_zero ----", "about to exit", f"note: {exited}",
                "runner's standard error:",
                "error: the process was ended by exit() while tests were running: "
                "faults::exits_zero", "",
                "---- faults::hangs ----", "waiting forever", "note: timed out after 1s", "",
                "failures:", "    faults::throws_std_exception", "    faults::throws_int",
                "    faults::segfault", "    faults::exits_zero", "    faults::hangs", "",
                "result: FAILED. 0 passed; 2 failed; 2 crashed; 1 timed out; 0 not run; "
                "0 ignored; 3 runner processes; finished in <T>s", "").decode())


class CrashesExitsAndHangs(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.junit = os.path.join(cls.folder.name, "faults.xml")
        cls.result = run_ci("--timeout", "1", "--junit", cls.junit, runner=FAULTS,
                            runner_args=SLICE)
        with open(cls.junit, "rb") as document:
            cls.document = document.read()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_console_names_each_fault_and_each_restart(self):
        self.assertEqual(self.result.status, 1)
        self.assertEqual(self.result.stderr, b"")
        # The hung check's stack is shown too; test_ci_hang_report reads it.
        self.assertEqual(without_stacks(mask(ci_mask(self.result.stdout)).decode()),
                         expected_console())

    def test_junit_document_is_valid_for_both_schemas(self):
        self.assertEqual(schema_diagnostics(self.document), {})

    def test_junit_reads_back_with_outcome_message_location_and_output(self):
        cases = {case["name"]: case for case in junit_cases(self.document)[1]}
        self.assertEqual(list(cases), ["throws_std_exception", "throws_int", "segfault",
                                       "exits_zero", "hangs"])
        self.assertEqual({case["classname"] for case in cases.values()}, {"faults"})
        expected = {
            "throws_std_exception": ("Failure", "failure", "plain exception"),
            "throws_int": ("Failure", "failure", "expected panic with string value,\n found "
                           "non-string value: `int`\n     expected substring: \"seven\""),
            "segfault": ("Error", "crash",
                         "crashed with signal SIGSEGV (invalid memory reference)"),
            "exits_zero": ("Error", "crash", "ended the runner by exit() during the run"),
            "hangs": ("Error", "timeout", "timed out after 1s"),
        }
        for name, result in expected.items():
            with self.subTest(name=name):
                self.assertEqual(cases[name]["results"], [result])
        self.assertEqual(cases["segfault"]["system_out"], "before the crash\n")
        self.assertEqual(cases["exits_zero"]["system_out"], "about to exit\n")
        self.assertEqual(cases["hangs"]["system_out"], "waiting forever\n")
        self.assertGreaterEqual(float(cases["hangs"]["time"]), 1.0)
        # Every problem element's text starts with where the check was registered.
        from junitparser import JUnitXml
        for suite in JUnitXml.fromstring(self.document):
            for case in suite:
                full = f"faults::{case.name}"
                self.assertEqual(case.result[0].text, f"{FAULT_SOURCE}:{line_of(full)}")


class ParallelRuns(E2ETestCase):
    def test_give_every_check_the_outcome_it_gets_alone(self):
        # With four checks at a time, an uncatchable abort ends the runner with no line that
        # names its check: the suspects run again one at a time and each gets its own outcome.
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "faults.xml")
            result = run_ci("--junit", junit, runner=FAULTS,
                            runner_args=["--test-threads", "4", "--skip", "hangs"])
            with open(junit, "rb") as document:
                cases = junit_cases(document.read())[1]
        self.assertEqual(result.status, 1)
        self.assertIn(b"each runs again alone", result.stdout)
        outcomes = {case["name"]: [r[1] for r in case["results"]] for case in cases}
        self.assertEqual(outcomes, {
            "abort_while_unwinding": ["crash"], "exception_leaves_noexcept": ["crash"],
            "throws_std_exception": ["failure"], "throws_int": ["failure"],
            "child_thread_aborts": ["failure"], "child_thread_aborts_expected": [],
            "segfault": ["crash"], "overflows_stack": ["crash"], "exits_zero": ["crash"]})


class ExitOnAThreadLeftBehind(E2ETestCase):
    """A check leaves a thread that calls exit(0) after the check's body returned, while an
    innocent check runs: the runner fails, and velk-ci blames the check that left the thread.
    With one check at a time the thread's check has its result by then; with three it may still
    be running, which is blamed the same."""

    CI_FAULTS = "velk-fixture-ci-faults"
    CULPRIT = "ci::leaves_thread_that_exits"
    INNOCENT = "ci::runs_while_left_thread_exits"
    EXITED = "error: the process was ended by exit() while tests were running: "
    LEFT = "ended the runner by exit() on a thread it left running after its result"
    DURING = "ended the runner by exit() during the run"
    MESSAGES = {"1": {LEFT}, "3": {LEFT, DURING}}

    def test_the_runner_fails_and_names_the_check_whose_thread_called_exit(self):
        # exit() in the middle of the run leaves check threads that the main thread has not joined
        # yet; ThreadSanitizer would report them as leaked at exit, which is what this run does.
        env = clean_env()
        if "TSAN_OPTIONS" in env:
            env["TSAN_OPTIONS"] += " report_thread_leaks=0"
        for threads in self.MESSAGES:
            with self.subTest(threads=threads):
                result = run(self.CI_FAULTS, "--test-threads", threads, "--exact", self.CULPRIT,
                             self.INNOCENT, env=env)
                self.assertEqual(result.status, 101)
                stderr = result.stderr.decode()
                self.assertEqual(len(stderr.splitlines()), 2, stderr)
                running, caller = stderr.splitlines()
                self.assertTrue(running.startswith(self.EXITED), running)
                running = running[len(self.EXITED):].split(", ")
                self.assertIn(self.INNOCENT, running)
                self.assertLessEqual(set(running), {self.CULPRIT, self.INNOCENT})
                self.assertEqual(caller, f"error: exit() was called on a thread of test {self.CULPRIT}")

    def test_velk_ci_reports_that_check_crashed_and_the_innocent_one_passed(self):
        for threads, messages in self.MESSAGES.items():
            with self.subTest(threads=threads), tempfile.TemporaryDirectory() as folder:
                junit = os.path.join(folder, "exit.xml")
                result = run_ci("--junit", junit, runner=self.CI_FAULTS, runner_args=[
                    "--test-threads", threads, "--exact", self.CULPRIT, self.INNOCENT,
                    "ci::passes"])
                with open(junit, "rb") as document:
                    cases = {case["name"]: case["results"]
                             for case in junit_cases(document.read())[1]}
                self.assertEqual(result.status, 1, result.stdout)
                self.assertIn(f"check {self.CULPRIT} ... CRASHED\n".encode(), result.stdout)
                self.assertEqual(cases["runs_while_left_thread_exits"], [])
                self.assertEqual(cases["passes"], [])
                [(kind, result_type, message)] = cases["leaves_thread_that_exits"]
                self.assertEqual((kind, result_type), ("Error", "crash"))
                self.assertIn(message, messages)

if __name__ == "__main__":
    unittest.main()
