#include "runner/cli/usage_text.h"

#include <gtest/gtest.h>

#include <string>

#include "runner/cli/environment_settings.h"

namespace velk {
namespace {

// Written out by hand from the layout rules; trailing spaces are deliberate (a row that ends
// after its long name keeps the space that follows it).
constexpr std::string_view kExpectedUsage =
    "Usage: velk-tests [OPTIONS] [FILTERS...]\n"
    "\n"
    "Options:\n"
    "        --include-ignored \n"
    "                        Run ignored and not ignored tests\n"
    "        --ignored       Run only ignored tests\n"
    "        --force-run-in-process \n"
    "                        Forces tests to run in-process when panic=abort\n"
    "        --exclude-should-panic \n"
    "                        Excludes tests marked as should_panic\n"
    "        --test          Run tests and not benchmarks\n"
    "        --bench         Run benchmarks instead of tests\n"
    "        --list          List all tests and benchmarks\n"
    "        --fail-fast     Don't start new tests after the first failure\n"
    "    -h, --help          Display this message\n"
    "        --logfile PATH  Write logs to the specified file (deprecated)\n"
    "        --no-capture    don't capture stdout/stderr of each task, allow\n"
    "                        printing directly\n"
    "        --test-threads n_threads\n"
    "                        Number of threads used for running tests in parallel\n"
    "        --skip FILTER   Skip tests whose names contain FILTER (this flag can\n"
    "                        be used multiple times)\n"
    "    -q, --quiet         Display one character per test instead of one line.\n"
    "                        Alias to --format=terse\n"
    "        --exact         Exactly match filters rather than by substring\n"
    "        --color auto|always|never\n"
    "                        Configure coloring of output:\n"
    "                        auto = colorize if stdout is a tty and tests are run\n"
    "                        on serially (default);\n"
    "                        always = always colorize output;\n"
    "                        never = never colorize output;\n"
    "        --format pretty|terse|json|junit\n"
    "                        Configure formatting of output:\n"
    "                        pretty = Print verbose output;\n"
    "                        terse = Display one character per test;\n"
    "                        json = Output a json document;\n"
    "                        junit = Output a JUnit document\n"
    "        --show-output   Show captured stdout of successful tests\n"
    "    -Z unstable-options Enable nightly-only flags:\n"
    "                        unstable-options = Allow use of experimental features\n"
    "        --report-time   Show execution time of each test.\n"
    "                        Threshold values for colorized output can be\n"
    "                        configured via\n"
    "                        `VELK_TEST_TIME_UNIT`, `VELK_TEST_TIME_INTEGRATION`\n"
    "                        and\n"
    "                        `VELK_TEST_TIME_DOC_EXAMPLE` environment variables.\n"
    "                        Expected format of environment variable is\n"
    "                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "                        Durations must be specified in milliseconds, e.g.\n"
    "                        `500,2000` means that the warn time\n"
    "                        is 0.5 seconds, and the critical time is 2 seconds.\n"
    "                        Not available for --format=terse\n"
    "        --ensure-time   Treat excess of the test execution time limit as\n"
    "                        error.\n"
    "                        Threshold values for this option can be configured via\n"
    "                        `VELK_TEST_TIME_UNIT`, `VELK_TEST_TIME_INTEGRATION`\n"
    "                        and\n"
    "                        `VELK_TEST_TIME_DOC_EXAMPLE` environment variables.\n"
    "                        Expected format of environment variable is\n"
    "                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "                        `CRITICAL_TIME` here means the limit that should not\n"
    "                        be exceeded by test.\n"
    "        --shuffle       Run tests in random order\n"
    "        --shuffle-seed SEED\n"
    "                        Run tests in random order; seed the random number\n"
    "                        generator with SEED\n"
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
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag to a value other than \"0\".\n"
    "Logging is not captured by default.\n"
    "\n"
    "Test Attributes:\n"
    "\n"
    "    `velk::check(\"path::name\", function)` - Registers the function as a check to\n"
    "                                            run; it takes no arguments.\n"
    "    `velk::benchmark(\"path::name\", function)` - Registers the function as a\n"
    "                                                benchmark; it takes one\n"
    "                                                argument, a velk::Bencher&,\n"
    "                                                through which it times its work.\n"
    "    `.should_abort()` - The check passes only if it aborts, by an assertion\n"
    "                        failure or an explicit velk::abort. With\n"
    "                        .should_abort(\"text\") the abort message must also\n"
    "                        contain the text.\n"
    "    `.ignored()` - The check is ignored in normal runs; running with --ignored\n"
    "                   or --include-ignored runs it. .ignored(\"reason\") also gives\n"
    "                   the reason.\n";

TEST(UsageTextTest, WholeText) { EXPECT_EQ(usage_text("velk-tests"), kExpectedUsage); }

TEST(UsageTextTest, HeaderUsesTheProgramNameAsGiven) {
  for (const std::string program : {"/usr/local/bin/velk tests", "./a", ""}) {
    const std::string text = usage_text(program);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Usage: " + program + " [OPTIONS] [FILTERS...]");
  }
}

TEST(UsageTextTest, HiddenOptionHasNoRow) {
  const std::string text = usage_text("p");
  EXPECT_EQ(text.find("--nocapture"), std::string::npos);
  EXPECT_EQ(text.find("Deprecated"), std::string::npos);
}

TEST(UsageTextTest, TimeLimitHelpNamesTheVariablesTheParserReads) {
  for (const OptionId id : {OptionId::ReportTime, OptionId::EnsureTime}) {
    const std::string row = option_row(option_spec(id));
    for (const std::string_view variable :
         {kUnitTimeVariable, kIntegrationTimeVariable, kDocExampleTimeVariable}) {
      EXPECT_NE(row.find("`" + std::string(variable) + "`"), std::string::npos) << variable;
    }
  }
}

}  // namespace
}  // namespace velk
