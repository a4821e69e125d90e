"""The command line as the process sees it: rejected command lines, the log-file deprecation
warning and the usage text."""

import os
import tempfile
import unittest

from harness import BIN_DIR, E2ETestCase, SELFTEST, UNSTABLE_ENV, clean_env, lines, run

NAME = "tests::patch_grid_uses_valid_convolution_extent"
PASSING_RUN = lines("", "running 1 test", f"test {NAME} ... ok", "",
                    "test result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                    "finished in <T>s", "")

PAD = " " * 24  # the description column

USAGE_AFTER_HEADER = (
    " [OPTIONS] [FILTERS...]\n"
    "\n"
    "Options:\n"
    "        --include-ignored \n"
    f"{PAD}Run ignored and not ignored tests\n"
    "        --ignored       Run only ignored tests\n"
    "        --force-run-in-process \n"
    f"{PAD}Forces tests to run in-process when panic=abort\n"
    "        --exclude-should-panic \n"
    f"{PAD}Excludes tests marked as should_panic\n"
    "        --test          Run tests and not benchmarks\n"
    "        --bench         Run benchmarks instead of tests\n"
    "        --list          List all tests and benchmarks\n"
    "        --fail-fast     Don't start new tests after the first failure\n"
    "    -h, --help          Display this message\n"
    "        --logfile PATH  Write logs to the specified file (deprecated)\n"
    "        --no-capture    don't capture stdout/stderr of each task, allow\n"
    f"{PAD}printing directly\n"
    "        --test-threads n_threads\n"
    f"{PAD}Number of threads used for running tests in parallel\n"
    "        --skip FILTER   Skip tests whose names contain FILTER (this flag can\n"
    f"{PAD}be used multiple times)\n"
    "    -q, --quiet         Display one character per test instead of one line.\n"
    f"{PAD}Alias to --format=terse\n"
    "        --exact         Exactly match filters rather than by substring\n"
    "        --color auto|always|never\n"
    f"{PAD}Configure coloring of output:\n"
    f"{PAD}auto = colorize if stdout is a tty and tests are run\n"
    f"{PAD}on serially (default);\n"
    f"{PAD}always = always colorize output;\n"
    f"{PAD}never = never colorize output;\n"
    "        --format pretty|terse|json|junit\n"
    f"{PAD}Configure formatting of output:\n"
    f"{PAD}pretty = Print verbose output;\n"
    f"{PAD}terse = Display one character per test;\n"
    f"{PAD}json = Output a json document;\n"
    f"{PAD}junit = Output a JUnit document\n"
    "        --show-output   Show captured stdout of successful tests\n"
    "    -Z unstable-options Enable nightly-only flags:\n"
    f"{PAD}unstable-options = Allow use of experimental features\n"
    "        --report-time   Show execution time of each test.\n"
    f"{PAD}Threshold values for colorized output can be\n"
    f"{PAD}configured via\n"
    f"{PAD}`VELK_TEST_TIME_UNIT`, `VELK_TEST_TIME_INTEGRATION`\n"
    f"{PAD}and\n"
    f"{PAD}`VELK_TEST_TIME_DOC_EXAMPLE` environment variables.\n"
    f"{PAD}Expected format of environment variable is\n"
    f"{PAD}`VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    f"{PAD}Durations must be specified in milliseconds, e.g.\n"
    f"{PAD}`500,2000` means that the warn time\n"
    f"{PAD}is 0.5 seconds, and the critical time is 2 seconds.\n"
    f"{PAD}Not available for --format=terse\n"
    "        --ensure-time   Treat excess of the test execution time limit as\n"
    f"{PAD}error.\n"
    # Exactly 54 characters: stays on one line.
    f"{PAD}Threshold values for this option can be configured via\n"
    f"{PAD}`VELK_TEST_TIME_UNIT`, `VELK_TEST_TIME_INTEGRATION`\n"
    f"{PAD}and\n"
    f"{PAD}`VELK_TEST_TIME_DOC_EXAMPLE` environment variables.\n"
    f"{PAD}Expected format of environment variable is\n"
    f"{PAD}`VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    f"{PAD}`CRITICAL_TIME` here means the limit that should not\n"
    f"{PAD}be exceeded by test.\n"
    "        --shuffle       Run tests in random order\n"
    "        --shuffle-seed SEED\n"
    f"{PAD}Run tests in random order; seed the random number\n"
    f"{PAD}generator with SEED\n"
    "\n"
    "\n"
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    'the tests in random order. Pass the generated "shuffle seed" to\n'
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    'This can be overridden with the --no-capture flag to a value other than "0".\n'
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    # This project's markers: the registration calls and their modifiers.
    '    `velk::check("path::name", function)` - Registers the function as a check to\n'
    + " " * 44 + "run; it takes no arguments.\n"
    '    `velk::benchmark("path::name", function)` - Registers the function as a\n'
    + " " * 48 + "benchmark; it takes one\n"
    + " " * 48 + "argument, a velk::Bencher&,\n"
    + " " * 48 + "through which it times its work.\n"
    "    `.should_abort()` - The check passes only if it aborts, by an assertion\n"
    + " " * 24 + "failure or an explicit velk::abort. With\n"
    + " " * 24 + '.should_abort("text") the abort message must also\n'
    + " " * 24 + "contain the text.\n"
    "    `.ignored()` - The check is ignored in normal runs; running with --ignored\n"
    + " " * 19 + 'or --include-ignored runs it. .ignored("reason") also gives\n'
    + " " * 19 + "the reason.\n"
)


class Usage(E2ETestCase):
    def test_help_shows_the_program_name_as_invoked(self):
        absolute = os.path.abspath(os.path.join(BIN_DIR, SELFTEST))
        for option in ("--help", "-h", "--h"):
            for argv0, cwd in ((f"./{SELFTEST}", BIN_DIR), (absolute, None)):
                with self.subTest(option=option, argv0=argv0):
                    self.assertOutput(run(SELFTEST, option, argv0=argv0, cwd=cwd),
                                      "Usage: " + argv0 + USAGE_AFTER_HEADER)

    def test_help_wins_over_invalid_values_and_unstable_options(self):
        for args in (["-h", "--format", "JSON"], ["--test-threads", "0", "--help"],
                     ["--help", "--fail-fast", "--shuffle"], ["--help", "-Z", "nonsense"]):
            with self.subTest(args=args):
                self.assertOutput(run(SELFTEST, *args, argv0="selftest"),
                                  "Usage: selftest" + USAGE_AFTER_HEADER)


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
