"""Checks whose names look like options, or are longer than a program argument may be, run by
exactly their names, under velk-ci and under the CTest tests that velk_discover_checks generates,
one at a time and in batches."""

import os
import re
import subprocess
import tempfile
import unittest

from ci_harness import CI, binary, run_ci
from discovery import generate_tests
from harness import E2ETestCase, clean_env, lines, run

NAMES = "velk-fixture-option-names"
LONG_NAMES = "velk-fixture-long-names"
RUN = ["--include-ignored", "--skip", "-q", "--test-threads", "--", "names::plain"]


class UnderVelkCi(E2ETestCase):
    def test_every_check_runs_once_and_the_ignored_one_stays_ignored(self):
        result = run_ci(runner=NAMES, runner_args=["--test-threads", "1"])
        self.assertOutput(result, lines(
            "", "running 7 checks of velk-fixture-option-names",
            *[f"check {name} ... ok" for name in RUN[:5]],
            "check names::ignored_fails ... ignored", "check names::plain ... ok", "",
            "result: ok. 6 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 1 ignored; "
            "1 runner process; finished in <T>s", ""))

    def test_a_filter_after_the_users_own_separator_selects_by_name(self):
        result = run_ci(runner=NAMES, runner_args=["--exact", "--", "--skip"])
        self.assertOutput(result, lines(
            "", "running 1 check of velk-fixture-option-names", "check --skip ... ok", "",
            "result: ok. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
            "1 runner process; finished in <T>s", ""))


class WithANameOverTheArgumentLimit(E2ETestCase):
    def test_every_check_of_a_narrowed_run_gets_its_result(self):
        # Every other check is left out, so that velk-ci names the rest to the runner.
        # Shown shortened, in the order of the names.
        text_of_long_name = "long::" + "n" * (140 * 1024)
        expected = [("<the long name>", "ok"), ("long::fails", "FAILED"), ("long::first", "ok"),
                    ("long::last", "ok")]
        for narrowing, env in ((["--shard", "0/2"], {}),
                               ([], {"TESTBRIDGE_TEST_ONLY": "-left_out"})):
            with self.subTest(narrowing=narrowing, env=env):
                result = run_ci(*narrowing, runner=LONG_NAMES, env=clean_env(**env))
                text = result.stdout.decode().replace(text_of_long_name, "<the long name>")
                self.assertEqual(sorted(re.findall(r"^check (.+) \.\.\. (\w+)$", text, re.M)),
                                 expected)
                self.assertIn("result: FAILED. 3 passed; 1 failed; 0 crashed; 0 timed out; "
                              "0 not run; 0 ignored; 1 runner process;", text)
                self.assertEqual(result.status, 1)


class HowTheRunnerIsToldItsChecks(E2ETestCase):
    def runner_arguments(self, env_settings):
        """The arguments of each runner process velk-ci starts (the listing's first), each with
        the names it was handed (one a line, after the arguments, when it was handed any), read
        from a stand-in runner that notes them and then is the fixture."""
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "arguments")
            runner = os.path.join(folder, "runner")
            with open(runner, "w") as script:
                # The names are read through a file of their own, so that the runner still reads
                # them from their start.
                script.write(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{log}'\n"
                             "if [ -n \"$VELK_CHECK_NAMES_FD\" ]; then\n"
                             f"  tr '\\0' '\\n' < /proc/self/fd/$VELK_CHECK_NAMES_FD >> '{log}'\n"
                             "fi\n"
                             f"exec '{binary(NAMES)}' \"$@\"\n")
            os.chmod(runner, 0o755)
            result = run(CI, "--", runner, "--exact", "--", "--skip", "names::plain",
                         env=clean_env(**env_settings))
            self.assertEqual(result.status, 0, result.stderr)
            with open(log) as noted:
                return noted.read().splitlines()

    def test_a_run_of_every_listed_check_gets_the_users_selection_and_no_names(self):
        self.assertEqual(self.runner_arguments({}), [
            "-Z unstable-options --format json --list --exact -- --skip names::plain",
            "-Z unstable-options --format json --show-output --exact -- --skip names::plain"])

    def test_a_narrowed_run_hands_over_each_checks_name(self):
        self.assertEqual(self.runner_arguments({"TESTBRIDGE_TEST_ONLY": "plain"})[1:], [
            "-Z unstable-options --format json --show-output", "names::plain"])


class UnderDiscoveredCTestTests(E2ETestCase):
    def discovered_runs(self, batch_size):
        """[(test name, verdict, [(check, outcome) its process reported])] in test order, after
        generating the tests from the listing and running them all."""
        with tempfile.TemporaryDirectory() as folder:
            # One thread, so that a batch reports its checks in order; the extra arguments stand
            # before the names.
            generate_tests(binary(NAMES), folder, batch_size, ["--test-threads", "1"])
            ctest = subprocess.run(["ctest", "--test-dir", folder, "-V"], capture_output=True,
                                   timeout=120, text=True)
        reported = {}
        tests = []
        for line in ctest.stdout.splitlines():
            if m := re.fullmatch(r"(\d+): test (.+) \.\.\. (\w+)", line):
                reported.setdefault(int(m.group(1)), []).append((m.group(2), m.group(3)))
            elif m := re.fullmatch(r"\d+/\d+ Test +#(\d+): (.+?) \.+\**(.+?) +[0-9.]+ sec", line):
                tests.append((int(m.group(1)), m.group(2), m.group(3).strip()))
        return [(name, verdict, reported.get(number, [])) for number, name, verdict in tests]

    def test_each_test_runs_exactly_its_checks(self):
        def test(names):
            name = names[0] if len(names) == 1 else f"{names[0]}..{names[-1]}"
            return (name, "Passed", [(check, "ok") for check in names])
        ignored = ("names::ignored_fails", "Not Run (Disabled)", [])
        for batch_size, expected in (
                (1, [test([name]) for name in RUN[:5]] + [ignored, test(RUN[5:])]),
                (3, [test(RUN[:3]), ignored, test(RUN[3:])])):
            with self.subTest(batch_size=batch_size):
                self.assertEqual(self.discovered_runs(batch_size), expected)


if __name__ == "__main__":
    unittest.main()
