"""velk-ci ends when its runner ends, whatever holds the runner's pipes, and counts silence
outside checks against --timeout: a check's leftover child process and a runner that stalls
before its first check or after its last result cost no more than the time limit. A runner is
killed wherever its checks moved it, dies with velk-ci, and is killed when a check stops it."""

import os
import signal
import subprocess
import tempfile
import unittest

from ci_harness import CI, binary, gone, run_ci, wait_for, without_stacks
from harness import E2ETestCase, Result, clean_env, lines

CI_FAULTS = "velk-fixture-ci-faults"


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


class RunnerOutOfItsGroup(E2ETestCase):
    def test_a_runner_that_left_its_process_group_is_killed_at_the_timeout(self):
        with tempfile.TemporaryDirectory() as folder:
            marker = os.path.join(folder, "runner")
            # A session of its own: the runner moves into velk-ci's process group, which the
            # cleanup then kills whole.
            ci = subprocess.Popen([binary(CI), "--timeout", "1", "--", binary(CI_FAULTS),
                                   "--exact", "ci::leaves_group_and_hangs"],
                                  env=clean_env(VELK_FIXTURE_MARKER=marker),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, start_new_session=True)
            try:
                # The bound: before, velk-ci killed only the group the runner had left, and
                # waited for it for ever.
                stdout, stderr = ci.communicate(timeout=60)
            finally:
                try:
                    os.killpg(ci.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                ci.wait()
            runner = int(wait_for(marker))
        self.assertOutput(Result(without_stacks(stdout.decode()).encode(), stderr,
                                 ci.returncode), lines(
            "", "running 1 check of velk-fixture-ci-faults",
            "check ci::leaves_group_and_hangs ... TIMED OUT",
            "runner ended early: ci::leaves_group_and_hangs timed out; the runner was killed", "",
            "failures:", "", "---- ci::leaves_group_and_hangs ----", "waiting to be interrupted",
            "note: timed out after 1s", "", "failures:", "    ci::leaves_group_and_hangs", "",
            "result: FAILED. 0 passed; 0 failed; 0 crashed; 1 timed out; 0 not run; 0 ignored; "
            "1 runner process; finished in <T>s", ""), status=1)
        self.assertTrue(gone(runner), "the runner still runs")


class VelkCiKilled(E2ETestCase):
    def test_the_runner_and_what_it_started_die_with_velk_ci(self):
        # SIGKILL, as a CI's hard kill or the OOM killer: velk-ci can do nothing about it.
        with tempfile.TemporaryDirectory() as folder:
            marker = os.path.join(folder, "runner")
            ci = subprocess.Popen([binary(CI), "--", binary(CI_FAULTS), "--exact",
                                   "ci::hangs_with_child"],
                                  env=clean_env(VELK_FIXTURE_MARKER=marker),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
            try:
                runner = int(wait_for(marker))
                child = int(wait_for(marker + ".child"))
            finally:
                ci.kill()
                ci.wait()
        survivors = {name: pid for name, pid in (("the runner", runner), ("its child", child))
                     if not gone(pid)}
        for pid in survivors.values():
            os.kill(pid, signal.SIGKILL)
        self.assertEqual(list(survivors), [])


class StoppedRunner(E2ETestCase):
    def test_a_check_that_stops_the_runner_is_blamed_and_the_one_beside_it_passes(self):
        for check, name in (("ci::raises_sigstop", "SIGSTOP"), ("ci::raises_sigtstp", "SIGTSTP")):
            with self.subTest(signal=name):
                # Without --timeout, and the subprocess timeout as the bound: before, velk-ci
                # waited for the stopped runner for ever (with --timeout, it blamed whichever
                # running check came to its limit first).
                result = run_ci(runner=CI_FAULTS, runner_args=[
                    "--test-threads", "2", "--exact", check, "ci::sleeps"], timeout=60)
                stdout = result.stdout.decode()
                # Whether ci::sleeps had started when the runner stopped (then both run again
                # alone) is the threads' race; the outcome is the same.
                self.assertIn(f"check {check} ... CRASHED\n", stdout)
                self.assertIn("check ci::sleeps ... ok\n", stdout)
                self.assertIn(f"---- {check} ----\nnote: stopped the runner with signal {name}\n",
                              stdout)
                self.assertIn("result: FAILED. 1 passed; 0 failed; 1 crashed; 0 timed out; "
                              "0 not run;", stdout)
                self.assertEqual(result.status, 1)


if __name__ == "__main__":
    unittest.main()
