"""velk-ci's sharding settings and the files a test engine gives it: every check in exactly one
shard, the status file touched, the JUnit document where XML_OUTPUT_FILE says, the premature-exit
file gone after a normal end, and a clear error for a setting that cannot be meant."""

import os
import tempfile
import unittest

from ci_harness import run_ci
from fixture_facts import SUITE_NAMES
from harness import E2ETestCase, FIXTURES, SELFTEST, clean_env
from report_readers import junit_cases

IGNORED = {"fixture::ignored", "fixture::ignored_slow"}


def full_name(case):
    # The fixture names that hold no "::" are classed under the suite's name.
    if case["classname"] == FIXTURES:
        return case["name"]
    return f"{case['classname']}::{case['name']}"


class Shards(E2ETestCase):
    def shard_names(self, total, index, variables):
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            status_file = os.path.join(folder, "status")
            env = clean_env(**{variables[0]: str(total), variables[1]: str(index),
                               "XML_OUTPUT_FILE": junit, "TEST_SHARD_STATUS_FILE": status_file})
            result = run_ci(runner=FIXTURES, runner_args=["--test-threads", "1"], env=env)
            self.assertEqual(result.stderr, b"")
            self.assertIn(result.status, (0, 1))
            self.assertTrue(os.path.exists(status_file))
            with open(junit, "rb") as document:
                return [full_name(case) for case in junit_cases(document.read())[1]]

    def test_check_i_of_the_listing_runs_in_shard_i_mod_total_only(self):
        for variables in (("TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX"),
                          ("GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX")):
            with self.subTest(variables=variables[0]):
                for index in range(3):
                    # ESC, which XML 1.0 cannot hold, reads back as U+FFFD.
                    self.assertEqual(self.shard_names(3, index, variables),
                                     [n.replace("\x1b", "\ufffd") for n in SUITE_NAMES[index::3]])

    def test_the_option_wins_over_the_variables(self):
        env = clean_env(TEST_TOTAL_SHARDS="5", TEST_SHARD_INDEX="9")
        result = run_ci("--shard", "1/2", runner=SELFTEST, env=env)
        self.assertEqual(result.status, 0)
        # One check in two shards: shard 1 holds none.
        self.assertIn(b"running 0 checks of velk-models-selftest (shard 1/2, i.e. 2 of 2)\n", result.stdout)

    def test_unusable_settings_stop_before_any_check_runs(self):
        cases = [
            ({"TEST_TOTAL_SHARDS": "3"}, [], "TEST_SHARD_INDEX is not set but TEST_TOTAL_SHARDS is"),
            ({"TEST_TOTAL_SHARDS": "3", "TEST_SHARD_INDEX": "3"}, [],
             "TEST_SHARD_INDEX is `3`, should be an integer from 0 to 2"),
            ({"GTEST_TOTAL_SHARDS": "x", "GTEST_SHARD_INDEX": "0"}, [],
             "GTEST_TOTAL_SHARDS is `x`, should be a positive integer"),
            ({}, ["--shard", "2/2"], "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `2/2`"),
        ]
        for variables, args, message in cases:
            with self.subTest(message=message):
                result = run_ci(*args, runner=SELFTEST, env=clean_env(**variables))
                self.assertOutput(result, b"", f"error: {message}\n", status=2)


class EngineFiles(E2ETestCase):
    def test_a_passing_run_writes_its_document_and_removes_the_premature_exit_file(self):
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            premature = os.path.join(folder, "premature")
            result = run_ci(runner=SELFTEST, env=clean_env(XML_OUTPUT_FILE=junit,
                                                           TEST_PREMATURE_EXIT_FILE=premature))
            self.assertEqual(result.status, 0)
            self.assertFalse(os.path.exists(premature))
            with open(junit, "rb") as document:
                suites, cases = junit_cases(document.read())
        self.assertEqual([(c["classname"], c["name"], c["results"]) for c in cases],
                         [("tests", "patch_grid_uses_valid_convolution_extent", [])])

    def test_a_premature_exit_file_that_cannot_be_made_is_warned_of_and_the_run_goes_on(self):
        with tempfile.TemporaryDirectory() as folder:
            premature = os.path.join(folder, "missing", "premature")
            result = run_ci(runner=SELFTEST, env=clean_env(TEST_PREMATURE_EXIT_FILE=premature))
        self.assertEqual(result.status, 0)
        self.assertIn(b"result: ok.", result.stdout)
        self.assertEqual(result.stderr.decode(), f"warning: cannot create TEST_PREMATURE_EXIT_FILE "
                                                 f"{premature}: No such file or directory\n")

    def test_ignored_checks_are_skipped_and_filters_reach_the_listing(self):
        with tempfile.TemporaryDirectory() as folder:
            junit = os.path.join(folder, "test.xml")
            result = run_ci("--junit", junit, runner=FIXTURES,
                            runner_args=["ignored", "--skip", "slow"])
            with open(junit, "rb") as document:
                cases = junit_cases(document.read())[1]
        self.assertEqual(result.status, 0)
        self.assertEqual([(c["name"], [r[0] for r in c["results"]]) for c in cases],
                         [("ignored", ["Skipped"])])

    def test_a_listing_the_runner_refuses_is_an_error_with_its_words(self):
        result = run_ci(runner=SELFTEST, runner_args=["--frobnicate"])
        self.assertEqual(result.status, 2)
        self.assertTrue(result.stderr.startswith(
            b"error: listing the checks of " + os.path.join(
                os.environ.get("VELK_BIN_DIR", ""), "").encode()), result.stderr)
        self.assertIn(b"(exit status 101); its standard error:\nerror: ", result.stderr)


if __name__ == "__main__":
    unittest.main()
