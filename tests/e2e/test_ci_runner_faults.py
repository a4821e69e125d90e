"""velk-ci over runners that fail outside their checks' results: a fault after the last result
fails the run, and a signal is named as a reader knows it."""

import unittest

from ci_harness import run_ci
from harness import E2ETestCase, lines

CI_FAULTS = "velk-fixture-ci-faults"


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
