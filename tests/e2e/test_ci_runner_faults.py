"""velk-ci over runners that fail outside their checks' results: any signal, any status but 0
(all passed) or 101 (with failures it reported), and silence after the last result fail the run,
as an entry of their own in the console report and the JUnit document."""

import os
import tempfile
import unittest

from ci_harness import run_ci
from harness import E2ETestCase, lines
from report_readers import junit_cases, schema_diagnostics, xmllint_string

CI_FAULTS = "velk-fixture-ci-faults"
SANITIZED = bool(os.environ.get("VELK_SANITIZE"))


def failed_run(check, fault, stderr=""):
    section = ["---- runner process 1 ----", f"note: {fault}"]
    if stderr:
        section += ["runner's standard error:", stderr]
    return lines("", "running 1 check of velk-fixture-ci-faults", f"check {check} ... ok",
                 f"runner failed: {fault}", "", "failures:", "", *section, "", "failures:",
                 "    runner process 1", "",
                 "result: FAILED. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; "
                 "0 ignored; 1 runner process; finished in <T>s", "")


class RunnerEndsBadlyAfterItsLastResult(E2ETestCase):
    CASES = [
        ("ci::segfault_at_exit", "the runner ended (killed by signal SIGSEGV) after its last result",
         ""),
        # What LeakSanitizer does after a leak.
        ("ci::exit_1_at_exit", "the runner ended (exit status 1) after its last result", ""),
        ("ci::exit_3_at_exit", "the runner ended (exit status 3) after its last result", ""),
        ("ci::exit_101_at_exit",
         "the runner ended (exit status 101) though every check it reported passed",
         "error: a thread of ci::exit_101_at_exit failed after it passed"),
        ("ci::stalls_at_exit", "the runner was silent for 1s after its last result and was killed",
         ""),
    ]

    def test_fails_the_run_with_an_error_entry_of_its_own(self):
        for check, fault, stderr in self.CASES:
            with self.subTest(check=check), tempfile.TemporaryDirectory() as folder:
                junit = os.path.join(folder, "test.xml")
                result = run_ci("--timeout", "1", "--junit", junit, runner=CI_FAULTS,
                                runner_args=["--exact", check], timeout=60)
                with open(junit, "rb") as document:
                    xml = document.read()
                if SANITIZED and check == "ci::segfault_at_exit":
                    # The sanitizers' runtime may report the fault in its own words.
                    self.assertEqual(result.status, 1)
                    self.assertIn(f"runner failed: {fault}\n".encode(), result.stdout)
                else:
                    self.assertOutput(result, failed_run(check, fault, stderr), status=1)
                cases = junit_cases(xml)[1]
                self.assertEqual([(c["classname"], c["name"], c["results"]) for c in cases],
                                 [("ci", check[len("ci::"):], []),
                                  (CI_FAULTS, "runner process 1", [("Error", "runner", fault)])])
                self.assertEqual(xmllint_string(
                    xml, "string(//testcase[@name='runner process 1']/system-err)"),
                    stderr + "\n" if stderr else "")
                self.assertEqual(schema_diagnostics(xml), {})


class SignalNames(E2ETestCase):
    def test_a_runner_ended_by_sigusr1_is_named_so(self):
        message = "ended the runner (killed by signal SIGUSR1)"
        self.assertOutput(run_ci(runner=CI_FAULTS, runner_args=["--exact", "ci::raises_sigusr1"]),
                          lines("", "running 1 check of velk-fixture-ci-faults",
                                "check ci::raises_sigusr1 ... CRASHED",
                                f"runner ended early: ci::raises_sigusr1 {message}", "",
                                "failures:", "", "---- ci::raises_sigusr1 ----",
                                f"note: {message}", "", "failures:", "    ci::raises_sigusr1",
                                "", "result: FAILED. 0 passed; 0 failed; 1 crashed; 0 timed out; "
                                "0 not run; 0 ignored; 1 runner process; finished in <T>s", ""),
                          status=1)


if __name__ == "__main__":
    unittest.main()
