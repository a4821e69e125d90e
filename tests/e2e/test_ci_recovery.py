"""velk-ci keeps a run going past a crash in a large shard, and repeats runs to find flaky
checks."""

import os
import re
import tempfile
import unittest

from ci_harness import run_ci
from harness import E2ETestCase, FIXTURES
from report_readers import junit_cases

CRASHING = "crash_in_many::check_04321"


class OneCrashAmongTenThousand(E2ETestCase):
    def test_costs_one_result_and_every_other_check_still_passes(self):
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            result = run_ci("--junit", junit, runner="velk-one-crash-in-many", timeout=600)
            with open(junit, "rb") as document:
                cases = junit_cases(document.read())[1]
        self.assertEqual(result.status, 1)
        self.assertIn(b"\nresult: FAILED. 9999 passed; 0 failed; 1 crashed; 0 timed out; "
                      b"0 not run; 0 ignored; 2 runner processes; ", result.stdout)
        self.assertEqual(len(cases), 10000)
        failed = [(c["classname"], c["name"], c["results"]) for c in cases if c["results"]]
        self.assertEqual(failed, [("crash_in_many", "check_04321",
                                   [("Error", "crash", "crashed with signal SIGABRT (aborted)")])])


class Repeat(E2ETestCase):
    def test_counts_the_failed_runs_of_each_check_with_a_new_seed_each_time(self):
        result = run_ci("--repeat", "3", "--shuffle-seed", "40", runner=FIXTURES,
                        runner_args=["--test-threads", "1", "fixture::passes",
                                     "fixture::fails_equality"])
        self.assertEqual(result.status, 1)
        out = result.stdout.decode()
        self.assertTrue(out.startswith("shuffle seed: 40 (repetition i adds i)\n\n"
                                       "running 2 checks of velk-fixture-suite (3 times)\n"), out)
        self.assertEqual(sorted(re.findall(r"^\[(\d)/3\] check (\S+) \.\.\. (\S+)$", out, re.M)),
                         [(str(n), name, word) for n in (1, 2, 3)
                          for name, word in (("fixture::fails_equality", "FAILED"),
                                             ("fixture::passes", "ok"))])
        self.assertIn("\nfailures:\n    [1/3] fixture::fails_equality\n"
                      "    [2/3] fixture::fails_equality\n    [3/3] fixture::fails_equality\n"
                      "\nfailed runs per check:\n    fixture::fails_equality: 3 of 3 runs\n", out)
        self.assertIn("\nresult: FAILED. 3 passed; 3 failed; 0 crashed; 0 timed out; 0 not run; "
                      "0 ignored; 3 runner processes; ", out)


if __name__ == "__main__":
    unittest.main()
