"""velk-ci ends when its runner ends, whatever holds the runner's pipes, and counts silence
outside checks against --timeout: a check's leftover child process and a runner that stalls
before its first check or after its last result cost no more than the time limit."""

import os
import tempfile
import time
import unittest

from ci_harness import run_ci
from harness import E2ETestCase, clean_env, lines

CI_FAULTS = "velk-fixture-ci-faults"


def gone(pid, within=10.0):
    """Whether process `pid` is gone (or a zombie waiting for init) within `within` seconds."""
    deadline = time.monotonic() + within
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except FileNotFoundError:
            return True
        time.sleep(0.05)
    return False


class LeftoverChild(E2ETestCase):
    def test_a_child_holding_the_pipes_for_an_hour_neither_holds_velk_ci_nor_lives_on(self):
        with tempfile.TemporaryDirectory() as folder:
            marker = os.path.join(folder, "child")
            # The subprocess timeout is the bound: before, velk-ci waited for the child's hour.
            result = run_ci(runner=CI_FAULTS, runner_args=["--exact", "ci::leaves_child"],
                            env=clean_env(VELK_FIXTURE_MARKER=marker), timeout=60)
            with open(marker) as pid_file:
                child = int(pid_file.read())
        self.assertOutput(result, lines(
            "", "running 1 check of velk-fixture-ci-faults", "check ci::leaves_child ... ok", "",
            "result: ok. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
            "1 runner process; finished in <T>s", ""))
        self.assertTrue(gone(child), "the runner's leftover child still runs")


class SilenceOutsideChecks(E2ETestCase):
    def test_a_runner_that_stalls_before_its_first_check_is_killed_at_the_timeout(self):
        why = "the runner was silent for 1s before its first check and was killed"
        result = run_ci("--timeout", "1", runner=CI_FAULTS,
                        runner_args=["--exact", "ci::passes"],
                        env=clean_env(VELK_FIXTURE_STALL_AT_START="1"), timeout=60)
        self.assertOutput(result, lines(
            "", "running 1 check of velk-fixture-ci-faults", "check ci::passes ... NOT RUN", "",
            "failures:", "", "---- ci::passes ----", f"note: {why}", "", "failures:",
            "    ci::passes", "",
            "result: FAILED. 0 passed; 0 failed; 0 crashed; 0 timed out; 1 not run; 0 ignored; "
            "1 runner process; finished in <T>s", ""), status=1)

    # A stall after the last result is one of the runner faults of test_ci_runner_faults.


if __name__ == "__main__":
    unittest.main()
