"""velk-ci's own command line and console: a time limit never silently becomes none, a report
path is never empty, and a console that cannot be written is an error."""

import unittest

from ci_harness import CI, binary, run_ci
from harness import E2ETestCase, SELFTEST, run


class TimeLimits(E2ETestCase):
    def test_a_limit_that_would_round_to_none_is_refused(self):
        self.assertOutput(run_ci("--timeout", "1e-10", runner=SELFTEST), stderr=(
            "error: --timeout takes at least a nanosecond (1e-9 seconds), not `1e-10`\n"),
            status=2)


class ReportPaths(E2ETestCase):
    def test_an_empty_path_is_refused_before_anything_runs(self):
        for args in (["--junit", ""], ["--junit="], ["--html", ""], ["--trace="]):
            option = args[0].rstrip("=")
            with self.subTest(args=args):
                self.assertOutput(run_ci(*args, runner=SELFTEST),
                                  stderr=f"error: {option} takes a PATH, not an empty one\n",
                                  status=2)


class ConsoleWriteErrors(E2ETestCase):
    def test_a_full_device_on_standard_output_is_an_error(self):
        cases = [
            ("run", ["--", SELFTEST], "error: cannot write the console report: "
                                      "No space left on device\n"
                                      "error: the checks passed, but velk-ci ends with status 2 "
                                      "because a report could not be written (see above)\n"),
            ("help", ["--help"], "error: cannot write the usage text: No space left on device\n"),
        ]
        for what, args, stderr in cases:
            with self.subTest(what=what):
                with open("/dev/full", "wb") as full:
                    result = run(CI, *[binary(a) if a == SELFTEST else a
                                       for a in args], stdout=full)
                self.assertOutput(result, stderr=stderr, status=2)


if __name__ == "__main__":
    unittest.main()
