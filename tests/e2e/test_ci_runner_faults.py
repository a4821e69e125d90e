"""velk-ci over runners that fail outside their checks' results: any signal, any status but 0
(all passed) or 101 (with failures it reported), and silence after the last result fail the run,
as an entry of their own in the console report and the JUnit document."""

import os
import tempfile
import unittest

from ci_harness import CI, run_ci
from harness import E2ETestCase, clean_env, lines, run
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


# A runner that lists `a` and `b`, and whatever it is asked to run, runs both at once and ends
# with status 1 without naming either; its events go where velk-ci reads them.
HOSTILE_RUNNER = r"""#!/bin/sh
events=/dev/stdout
[ -n "$VELK_EVENT_FD" ] && events=/proc/self/fd/$VELK_EVENT_FD
[ -n "$VELK_FIXTURE_SESSIONS" ] && echo run >> "$VELK_FIXTURE_SESSIONS"
for arg in "$@"; do
  if [ "$arg" = --list ]; then
    {
      echo '{ "type": "suite", "event": "discovery" }'
      for name in a b; do
        echo '{ "type": "test", "event": "discovered", "name": "'$name'", "ignore": false, "ignore_message": "", "source_path": "hostile.sh", "start_line": 1, "start_col": 1, "end_line": 1, "end_col": 1 }'
      done
      echo '{ "type": "suite", "event": "completed", "tests": 2, "benchmarks": 0, "total": 2, "ignored": 0 }'
    } > "$events"
    exit 0
  fi
done
{
  echo '{ "type": "suite", "event": "started", "test_count": 2 }'
  %s
} > "$events"
exit %d
"""

BOTH_START = """echo '{ "type": "test", "event": "started", "name": "a" }'
  echo '{ "type": "test", "event": "started", "name": "b" }'"""

UNLISTED_PASSES = """echo '{ "type": "test", "event": "started", "name": "zz" }'
  echo '{ "type": "test", "name": "zz", "event": "ok" }'
  for name in a b; do
    echo '{ "type": "test", "event": "started", "name": "'$name'" }'
    echo '{ "type": "test", "name": "'$name'", "event": "ok" }'
  done
  echo '{ "type": "suite", "event": "ok", "passed": 3, "failed": 0, "ignored": 0, "measured": 0, "filtered_out": 0, "exec_time": 0.001 }'"""


class HostileRunners(E2ETestCase):
    def run_hostile(self, body, status):
        with tempfile.TemporaryDirectory() as folder:
            runner = os.path.join(folder, "hostile.sh")
            with open(runner, "w") as script:
                script.write(HOSTILE_RUNNER % (body, status))
            os.chmod(runner, 0o755)
            sessions = os.path.join(folder, "sessions")
            junit = os.path.join(folder, "test.xml")
            result = run(CI, "--junit", junit, "--", runner,
                         env=clean_env(VELK_FIXTURE_SESSIONS=sessions), timeout=60)
            with open(sessions) as runs, open(junit, "rb") as document:
                return result, len(runs.read().splitlines()), document.read()

    def test_a_runner_that_runs_checks_it_was_not_asked_for_and_dies_is_not_restarted_for_ever(self):
        result, sessions, _ = self.run_hostile(BOTH_START, 1)
        # The listing, the run of both, and one run of `a` alone, which ran both again.
        self.assertEqual(sessions, 3)
        self.assertEqual(result.status, 1)
        fault = ("the runner ended (exit status 1) again while 2 checks ran, after each had a run "
                 "of its own: it runs checks it was not asked for, and the run ends")
        self.assertIn(f"runner failed: {fault}\n".encode(), result.stdout)
        self.assertIn(f"run stopped: the runner failed: {fault}\n".encode(), result.stdout)

    def test_a_result_for_a_name_the_listing_lacks_fails_the_run_and_replaces_no_record(self):
        result, _, document = self.run_hostile(UNLISTED_PASSES, 0)
        self.assertEqual(result.status, 1)
        self.assertIn(b"runner failed: the runner ran zz, which its listing does not hold\n",
                      result.stdout)
        self.assertEqual(schema_diagnostics(document), {})
        _, cases = junit_cases(document)
        self.assertEqual([(c["name"], c["results"]) for c in cases if c["name"] in ("a", "b")],
                         [("a", []), ("b", [])])
        self.assertNotIn("zz", [c["name"] for c in cases])
