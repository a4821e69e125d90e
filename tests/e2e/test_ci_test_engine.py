"""What velk-ci takes from a test engine (Bazel) beyond sharding: the engine's filter, applied
before the shard is taken; fail-fast, which leaves the checks after a failure not run; the folder
of undeclared outputs, where the HTML report and the trace go by default; and a clear word when a
report cannot be written."""

import os
import tempfile
import unittest

from ci_harness import run_ci
from fixture_facts import SUITE_NAMES
from harness import E2ETestCase, FIXTURES, clean_env
from report_readers import junit_cases

CI_FAULTS = "velk-fixture-ci-faults"


def junit_names(path):
    with open(path, "rb") as document:
        return [(case["name"], case["results"]) for case in junit_cases(document.read())[1]]


class EngineFilter(E2ETestCase):
    def shard(self, total, index, test_only):
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            env = clean_env(TEST_TOTAL_SHARDS=str(total), TEST_SHARD_INDEX=str(index),
                            XML_OUTPUT_FILE=junit, TESTBRIDGE_TEST_ONLY=test_only)
            result = run_ci(runner=FIXTURES, runner_args=["--test-threads", "1"], env=env)
            self.assertIn(result.status, (0, 1), result.stderr)
            return [name for name, _ in junit_names(junit)]

    def test_the_filter_selects_before_the_shard_is_taken(self):
        # Every shard takes its part of the filtered listing, so the checks the filter keeps
        # are spread over the shards and each runs in exactly one.
        kept = [name for name in SUITE_NAMES if "fixture::" in name and "ignored" not in name]
        shards = [self.shard(2, index, "fixture::,-ignored") for index in range(2)]
        self.assertEqual([len(shard) for shard in shards],
                         [len(kept[0::2]), len(kept[1::2])])
        # ESC, which XML 1.0 cannot hold, reads back as U+FFFD.
        self.assertEqual(sorted(shards[0] + shards[1]),
                         sorted(name.split("::", 1)[1].replace("\x1b", "\ufffd")
                                for name in kept))

    def test_one_check_by_its_full_name_runs_in_one_shard_only(self):
        name = next(n for n in SUITE_NAMES if n.startswith("fixture::") and "ignored" not in n)
        shards = [self.shard(3, index, name) for index in range(3)]
        self.assertEqual(sorted(len(shard) for shard in shards), [0, 0, 1])


class EngineFailFast(E2ETestCase):
    def test_no_check_starts_after_a_failure_and_the_rest_are_not_run(self):
        for how in ("variable", "option"):
            with self.subTest(how=how), tempfile.TemporaryDirectory() as folder:
                junit = os.path.join(folder, "test.xml")
                env = clean_env(XML_OUTPUT_FILE=junit)
                runner_args = ["--test-threads", "1", "--exact", "ci::passes", "ci::fails",
                               "ci::raises_sigusr1", "ci::hangs_with_marker"]
                if how == "variable":
                    env["TESTBRIDGE_TEST_RUNNER_FAIL_FAST"] = "1"
                else:
                    runner_args.insert(0, "--fail-fast")
                result = run_ci(runner=CI_FAULTS, runner_args=runner_args, env=env, timeout=60)
                self.assertEqual(result.status, 1)
                stdout = result.stdout.decode()
                self.assertIn("check ci::fails ... FAILED\n", stdout)
                self.assertIn("run stopped: fail-fast: ci::fails did not pass\n", stdout)
                not_run = "not run: fail-fast: ci::fails did not pass"
                self.assertEqual(junit_names(junit), [
                    ("passes", []),
                    ("fails", [("Failure", "failure", "failed on purpose")]),
                    ("raises_sigusr1", [("Error", "not run", not_run)]),
                    ("hangs_with_marker", [("Error", "not run", not_run)]),
                ])
                self.assertIn("check ci::raises_sigusr1 ... NOT RUN\n", stdout)


class UndeclaredOutputs(E2ETestCase):
    def test_the_html_report_and_the_trace_go_there_unless_asked_elsewhere(self):
        with tempfile.TemporaryDirectory() as folder:
            outputs = os.path.join(folder, "outputs")
            os.mkdir(outputs)
            env = clean_env(TEST_UNDECLARED_OUTPUTS_DIR=outputs)
            result = run_ci(runner=CI_FAULTS, runner_args=["--exact", "ci::passes"], env=env)
            self.assertEqual((result.status, result.stderr), (0, b""))
            self.assertEqual(sorted(os.listdir(outputs)), ["velk-report.html", "velk-trace.json"])

            elsewhere = os.path.join(folder, "mine.html")
            result = run_ci("--html", elsewhere, runner=CI_FAULTS,
                            runner_args=["--exact", "ci::passes"], env=env)
            self.assertEqual(result.status, 0)
            self.assertTrue(os.path.exists(elsewhere))

    def test_a_report_that_cannot_be_written_says_why_passed_checks_fail_the_run(self):
        with tempfile.TemporaryDirectory() as folder:
            env = clean_env(TEST_UNDECLARED_OUTPUTS_DIR=os.path.join(folder, "missing"))
            result = run_ci(runner=CI_FAULTS, runner_args=["--exact", "ci::passes"], env=env)
            self.assertEqual(result.status, 2)
            self.assertIn(b"check ci::passes ... ok\n", result.stdout)
            self.assertTrue(result.stderr.endswith(
                b"error: the checks passed, but velk-ci ends with status 2 because a report "
                b"could not be written (see above)\n"), result.stderr)


if __name__ == "__main__":
    unittest.main()
