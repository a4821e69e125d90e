"""The command line as the process sees it: rejected command lines, the log-file deprecation
warning and the usage text."""

import os
import tempfile
import unittest

from harness import BIN_DIR, SOURCE_DIR, E2ETestCase, SELFTEST, UNSTABLE_ENV, clean_env, lines, run

NAME = "tests::patch_grid_uses_valid_convolution_extent"
PASSING_RUN = lines("", "running 1 test", f"test {NAME} ... ok", "",
                    "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                    "finished in <T>s", "")

# The usage text as written for the program name "velk-tests": the file the unit test of the text
# compares against too. An executable shows the name it was started under instead.
USAGE_FILE = os.path.join(SOURCE_DIR, "tests/data/usage/usage_text.txt")
USAGE_HEAD = "Usage: velk-tests"


def usage_for(program):
    with open(USAGE_FILE, encoding="utf-8", newline="") as golden:
        text = golden.read()
    if not text.startswith(USAGE_HEAD):
        raise AssertionError(f"{USAGE_FILE} does not start with {USAGE_HEAD!r}")
    return "Usage: " + program + text[len(USAGE_HEAD):]


class Usage(E2ETestCase):
    def test_help_shows_the_program_name_as_invoked(self):
        absolute = os.path.abspath(os.path.join(BIN_DIR, SELFTEST))
        for option in ("--help", "-h", "--h"):
            for argv0, cwd in ((f"./{SELFTEST}", BIN_DIR), (absolute, None)):
                with self.subTest(option=option, argv0=argv0):
                    self.assertOutput(run(SELFTEST, option, argv0=argv0, cwd=cwd), usage_for(argv0))

    def test_help_wins_over_invalid_values_and_unstable_options(self):
        for args in (["-h", "--format", "JSON"], ["--test-threads", "0", "--help"],
                     ["--help", "--fail-fast", "--shuffle"], ["--help", "-Z", "nonsense"]):
            with self.subTest(args=args):
                self.assertOutput(run(SELFTEST, *args, argv0="selftest"), usage_for("selftest"))


class RejectedCommandLines(E2ETestCase):
    def test_one_error_line_and_status_101(self):
        cases = [
            (["--frobnicate=3"], {}, "Unrecognized option: 'frobnicate'"),
            (["-qx"], {}, "Unrecognized option: 'x'"),
            (["--test-threads"], {}, "Argument to option 'test-threads' missing"),
            (["--list=yes"], {}, "Option 'list' does not take an argument"),
            (["-q", "--quiet"], {}, "Option 'quiet' given more than once"),
            # Scanning errors come before help.
            (["--help", "--bogus"], {}, "Unrecognized option: 'bogus'"),
            (["--help", "-h"], {}, "Option 'help' given more than once"),
            (["-Z", "unstable-options"], {},
             "the option `Z` is only accepted on the nightly compiler"),
            (["-Z", "stable"], UNSTABLE_ENV, "Unrecognized option to `Z`"),
            (["--format", "json"], UNSTABLE_ENV,
             'The "json" format is only accepted on the nightly compiler with -Z unstable-options'),
            (["--color", "sometimes"], {},
             "argument for --color must be auto, always, or never (was sometimes)"),
            (["--test-threads", "-1"], {}, "argument for --test-threads must be a number > 0 "
                                           "(error: invalid digit found in string)"),
            (["--test-threads=000"], {}, "argument for --test-threads must not be 0"),
            # Evaluation order: the unstable flags come before --shuffle, the ignored modes
            # before the thread count.
            (["--shuffle", "--fail-fast"], {}, 'The "fail-fast" flag is only accepted on the '
                                               'nightly compiler with -Z unstable-options'),
            (["--ignored", "--include-ignored", "--test-threads", "0"], {},
             "the options --include-ignored and --ignored are mutually exclusive"),
            # A rejected command line writes no deprecation warning.
            (["--logfile", "/nonexistent/log.txt", "--color", "bad"], {},
             "argument for --color must be auto, always, or never (was bad)"),
        ]
        for args, env, message in cases:
            with self.subTest(args=args):
                self.assertOutput(run(SELFTEST, *args, env=clean_env(**env)),
                                  stderr=f"error: {message}\n", status=101)

    def test_logfile_warns_without_a_line_feed_and_the_run_happens(self):
        with tempfile.TemporaryDirectory() as folder:
            self.assertOutput(
                run(SELFTEST, "--logfile", os.path.join(folder, "run.log")), PASSING_RUN,
                stderr="warning: `--logfile` is deprecated")


if __name__ == "__main__":
    unittest.main()
