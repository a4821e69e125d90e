"""Checks whose names look like options run by exactly their names, under velk-ci and under the
CTest tests that velk_discover_checks generates, one at a time and in batches."""

import re
import subprocess
import tempfile
import unittest

from ci_harness import binary, run_ci
from discovery import generate_tests
from harness import E2ETestCase, lines

NAMES = "velk-fixture-option-names"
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
