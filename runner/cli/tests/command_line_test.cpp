#include "runner/cli/command_line.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "runner/cli/tests/abort_capture.h"
#include "runner/cli/usage_text.h"

namespace velk {
namespace {

using Kind = CommandLineOutcome::Kind;
using Args = std::vector<std::string>;
using Env = std::vector<std::pair<std::string, std::string>>;
using std::chrono::milliseconds;
using testing::abort_message;

const std::pair<std::string, std::string> kBootstrap{"VELK_ALLOW_UNSTABLE", ""};

// Records which variables were looked at, to hold the parser to reading each setting only at the
// step that needs it.
class RecordingEnvironment final : public Environment {
 public:
  explicit RecordingEnvironment(const Env& values) {
    for (const auto& [name, value] : values) values_.set(name, value);
  }
  std::optional<std::string> raw(std::string_view name) const override {
    reads.emplace_back(name);
    return values_.raw(name);
  }
  mutable std::vector<std::string> reads;

 private:
  MapEnvironment values_;
};

class FailingOutputStream final : public OutputStream {
 public:
  void write(std::string_view) override { throw OutputError::from_errno(EPIPE); }
  void flush() override { throw OutputError::from_errno(EPIPE); }
};

struct Parsed {
  CommandLineOutcome outcome;
  std::string out;
  std::string err;
  std::vector<std::string> reads;
};

Parsed parse(const Args& options, const Env& env = {}) {
  Args args{"velk-tests"};
  args.insert(args.end(), options.begin(), options.end());
  RecordingEnvironment environment(env);
  StringOutputStream out, err;
  CommandLineOutcome outcome = parse_command_line(args, environment, out, err);
  return {std::move(outcome), out.text(), err.text(), environment.reads};
}

std::string describe(const Args& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "] ";
  return text;
}

struct FailureCase {
  Args args;
  Env env;
  std::string message;
};

// Every message the parser can give, and the order in which competing faults are reported.
const FailureCase kFailures[] = {
    // Scanning.
    {{"--bogus"}, {}, "Unrecognized option: 'bogus'"},
    {{"--bogus=1"}, {}, "Unrecognized option: 'bogus'"},
    {{"--help", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
    {{"-qx"}, {}, "Unrecognized option: 'x'"},
    {{"-q\u00e9"}, {}, "Unrecognized option: '\u00e9'"},
    {{"-\U0001F600q"}, {}, "Unrecognized option: '\U0001F600'"},
    {{"-q="}, {}, "Unrecognized option: '='"},
    {{"---"}, {}, "Unrecognized option: '-'"},
    {{"--=x"}, {}, "Unrecognized option: ''"},
    {{"--x"}, {}, "Unrecognized option: 'x'"},
    {{"--Help"}, {}, "Unrecognized option: 'Help'"},
    {{"-H"}, {}, "Unrecognized option: 'H'"},
    {{"--list", "--list", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
    {{"--logfile"}, {}, "Argument to option 'logfile' missing"},
    {{"--skip"}, {}, "Argument to option 'skip' missing"},
    {{"-Z"}, {kBootstrap}, "Argument to option 'Z' missing"},
    {{"--Z"}, {}, "Argument to option 'Z' missing"},
    {{"-qZ"}, {}, "Argument to option 'Z' missing"},
    {{"--list=1"}, {}, "Option 'list' does not take an argument"},
    {{"--q=1"}, {}, "Option 'q' does not take an argument"},
    {{"--help="}, {}, "Option 'help' does not take an argument"},
    // Duplicates, checked in table order after the whole scan.
    {{"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
    {{"--q", "-q"}, {}, "Option 'quiet' given more than once"},
    {{"--help", "--help"}, {}, "Option 'help' given more than once"},
    {{"-hh"}, {}, "Option 'help' given more than once"},
    {{"--color", "auto", "--color=auto"}, {}, "Option 'color' given more than once"},
    {{"-Zunstable-options", "-Z", "unstable-options"},
     {kBootstrap},
     "Option 'Z' given more than once"},
    {{"--list", "--list", "--ignored", "--ignored"}, {}, "Option 'ignored' given more than once"},
    {{"--nocapture", "--nocapture"}, {}, "Option 'nocapture' given more than once"},
    // The unstable switch.
    {{"-Z", "unstable-options"}, {}, "the option `Z` is only accepted on the nightly compiler"},
    {{"-Z", "bogus"}, {}, "the option `Z` is only accepted on the nightly compiler"},
    {{"-Z", "bogus"}, {kBootstrap}, "Unrecognized option to `Z`"},
    {{"-Z", "Unstable-options"}, {kBootstrap}, "Unrecognized option to `Z`"},
    {{"-Z="}, {kBootstrap}, "Unrecognized option to `Z`"},
    {{"--format", "json", "-Z", "unstable-options"},
     {},
     "the option `Z` is only accepted on the nightly compiler"},
    {{"-Z", "unstable-options"},
     {{"VELK_ALLOW_UNSTABLE", "\xff"}},
     "the option `Z` is only accepted on the nightly compiler"},
    // Unstable options without the switch, in evaluation order.
    {{"--force-run-in-process"},
     {kBootstrap},
     "The \"force-run-in-process\" flag is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {{"--exclude-should-panic"},
     {},
     "The \"exclude-should-panic\" flag is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {{"--fail-fast"},
     {},
     "The \"fail-fast\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--report-time"},
     {},
     "The \"report-time\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--ensure-time"},
     {},
     "The \"ensure-time\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--shuffle"},
     {},
     "The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--shuffle-seed", "5"},
     {},
     "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {{"--ensure-time", "--force-run-in-process"},
     {},
     "The \"force-run-in-process\" flag is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {{"--shuffle", "--fail-fast"},
     {},
     "The \"fail-fast\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--shuffle-seed", "x", "--shuffle"},
     {},
     "The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--shuffle-seed", "x"},
     {},
     "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    // Values.
    {{"-Zunstable-options", "--shuffle-seed="},
     {kBootstrap},
     "argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
     "string)"},
    {{"-Zunstable-options", "--shuffle-seed", "-1"},
     {kBootstrap},
     "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
    {{"-Zunstable-options", "--shuffle-seed", "18446744073709551616"},
     {kBootstrap},
     "argument for --shuffle-seed must be a number (error: number too large to fit in target "
     "type)"},
    {{"--ignored", "--include-ignored"},
     {},
     "the options --include-ignored and --ignored are mutually exclusive"},
    {{"--ignored", "--include-ignored", "--test-threads", "0"},
     {},
     "the options --include-ignored and --ignored are mutually exclusive"},
    {{"--test-threads", "0"}, {}, "argument for --test-threads must not be 0"},
    {{"--test-threads=000"}, {}, "argument for --test-threads must not be 0"},
    {{"--test-threads="},
     {},
     "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty "
     "string)"},
    {{"--test-threads", "-1"},
     {},
     "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
    {{"--test-threads", "+"},
     {},
     "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
    {{"--test-threads", "18446744073709551616"},
     {},
     "argument for --test-threads must be a number > 0 (error: number too large to fit in "
     "target type)"},
    {{"--test-threads", "0", "--color", "x"}, {}, "argument for --test-threads must not be 0"},
    {{"--color", "Always"}, {}, "argument for --color must be auto, always, or never (was Always)"},
    {{"--color="}, {}, "argument for --color must be auto, always, or never (was )"},
    {{"--color", "x", "--format", "x"},
     {},
     "argument for --color must be auto, always, or never (was x)"},
    {{"--format", "json"},
     {kBootstrap},
     "The \"json\" format is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--format=junit"},
     {},
     "The \"junit\" format is only accepted on the nightly compiler with -Z unstable-options"},
    {{"--format", "JSON"},
     {},
     "argument for --format must be pretty, terse, json or junit (was JSON)"},
    {{"--format="}, {}, "argument for --format must be pretty, terse, json or junit (was )"},
    {{"--format", "--"}, {}, "argument for --format must be pretty, terse, json or junit (was --)"},
    {{"-q", "--format", "tersE"},
     {},
     "argument for --format must be pretty, terse, json or junit (was tersE)"},
    // A failing command line writes no deprecation warning.
    {{"--logfile", "run.log", "--color", "x"},
     {},
     "argument for --color must be auto, always, or never (was x)"},
};

TEST(CommandLineTest, EveryFaultGetsItsMessage) {
  for (const FailureCase& c : kFailures) {
    const Parsed parsed = parse(c.args, c.env);
    SCOPED_TRACE(describe(c.args));
    EXPECT_EQ(parsed.outcome.kind, Kind::Failed);
    EXPECT_EQ(parsed.outcome.message, c.message);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, "");
  }
}

struct RunCase {
  Args args;
  Env env;
  std::function<void(RunOptions&)> expect;  // changes the defaults into the expected options
};

const RunCase kRuns[] = {
    {{}, {}, [](RunOptions&) {}},
    {{"-q"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
    {{"--q"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
    {{"-q", "--format", "pretty"}, {}, [](RunOptions&) {}},
    {{"--format=terse"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
    {{"-q", "--format", "json", "-Z", "unstable-options"},
     {kBootstrap},
     [](RunOptions& o) { o.format = ReportFormat::Json; }},
    {{"-Zunstable-options", "--format", "junit"},
     {kBootstrap},
     [](RunOptions& o) { o.format = ReportFormat::Junit; }},
    {{"foo", "--exact", "bar"},
     {},
     [](RunOptions& o) {
       o.filters = {"foo", "bar"};
       o.exact = true;
     }},
    {{"--", "--exact", "-q"},
     {},
     [](RunOptions& o) {
       o.filters = {"--exact", "-q"};
     }},
    {{"-", ""},
     {},
     [](RunOptions& o) {
       o.filters = {"-", ""};
     }},
    {{"--skip", "a", "--skip=b", "--skip", "--list"},
     {},
     [](RunOptions& o) {
       o.skip = {"a", "b", "--list"};
     }},
    {{"--test-threads=4"}, {}, [](RunOptions& o) { o.test_threads = 4; }},
    {{"--test-threads", "4"}, {}, [](RunOptions& o) { o.test_threads = 4; }},
    {{"--test-threads", "+4"}, {}, [](RunOptions& o) { o.test_threads = 4; }},
    {{"--test-threads", "18446744073709551615"},
     {},
     [](RunOptions& o) { o.test_threads = 18446744073709551615u; }},
    {{"--bench"},
     {},
     [](RunOptions& o) {
       o.run_tests = false;
       o.run_benchmarks = true;
     }},
    {{"--bench", "--test"}, {}, [](RunOptions& o) { o.run_benchmarks = true; }},
    {{"--test"}, {}, [](RunOptions&) {}},
    {{"--list", "--show-output"},
     {},
     [](RunOptions& o) {
       o.list = true;
       o.show_output = true;
     }},
    {{"--include-ignored"}, {}, [](RunOptions& o) { o.ignored_mode = IgnoredMode::Include; }},
    {{"--ignored"}, {}, [](RunOptions& o) { o.ignored_mode = IgnoredMode::Only; }},
    {{"--color", "auto"}, {}, [](RunOptions&) {}},
    {{"--color", "always"}, {}, [](RunOptions& o) { o.color = ColorMode::Always; }},
    {{"--color=never"}, {}, [](RunOptions& o) { o.color = ColorMode::Never; }},
    {{"--nocapture", "--no-capture"}, {}, [](RunOptions& o) { o.no_capture = true; }},
    {{"--nocapture"}, {}, [](RunOptions& o) { o.no_capture = true; }},
    {{"--logfile", "--list"}, {}, [](RunOptions& o) { o.logfile = "--list"; }},
    {{"--logfile="}, {}, [](RunOptions& o) { o.logfile = ""; }},
    // The switch, written every way the grammar allows.
    {{"-Z", "unstable-options", "--shuffle"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle = true; }},
    {{"-Zunstable-options", "--shuffle"}, {kBootstrap}, [](RunOptions& o) { o.shuffle = true; }},
    {{"--Z=unstable-options", "--shuffle"}, {kBootstrap}, [](RunOptions& o) { o.shuffle = true; }},
    {{"-qZunstable-options", "--shuffle"},
     {kBootstrap},
     [](RunOptions& o) {
       o.shuffle = true;
       o.format = ReportFormat::Terse;
     }},
    {{"-Z", "unstable-options", "--force-run-in-process", "--exclude-should-panic", "--fail-fast"},
     {kBootstrap},
     [](RunOptions& o) {
       o.force_run_in_process = true;
       o.exclude_expected_abort = true;
       o.fail_fast = true;
     }},
    {{"-Z", "unstable-options", "--shuffle-seed", "0"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 0; }},
    {{"-Z", "unstable-options", "--shuffle-seed=+007"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 7; }},
    {{"-Z", "unstable-options", "--report-time"},
     {kBootstrap},
     [](RunOptions& o) { o.time_limits = TimeLimits{}; }},
    {{"-Z", "unstable-options", "--ensure-time"},
     {kBootstrap, {"VELK_TEST_TIME_UNIT", "500,2000"}},
     [](RunOptions& o) {
       o.time_limits = TimeLimits{};
       o.time_limits->error_on_excess = true;
       o.time_limits->unit = {milliseconds(500), milliseconds(2000)};
     }},
    // Settings from the environment, and when they are ignored.
    {{}, {{"VELK_TEST_NOCAPTURE", ""}}, [](RunOptions& o) { o.no_capture = true; }},
    {{}, {{"VELK_TEST_NOCAPTURE", "0"}}, [](RunOptions&) {}},
    {{}, {{"VELK_TEST_NOCAPTURE", "00"}}, [](RunOptions& o) { o.no_capture = true; }},
    {{},
     {{"VELK_TEST_SHUFFLE", "1"}, {"VELK_TEST_SHUFFLE_SEED", "x"}, kBootstrap},
     [](RunOptions&) {}},
    {{"-Z", "unstable-options"},
     {{"VELK_TEST_SHUFFLE", "1"}, kBootstrap},
     [](RunOptions& o) { o.shuffle = true; }},
    {{"-Z", "unstable-options"}, {{"VELK_TEST_SHUFFLE", "0"}, kBootstrap}, [](RunOptions&) {}},
    {{"-Z", "unstable-options"},
     {{"VELK_TEST_SHUFFLE_SEED", "42"}, kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 42; }},
    {{"-Z", "unstable-options", "--shuffle-seed", "5"},
     {{"VELK_TEST_SHUFFLE_SEED", "-1"}, kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 5; }},
    {{"-Z", "unstable-options"}, {{"VELK_TEST_TIME_UNIT", "bad"}, kBootstrap}, [](RunOptions&) {}},
    {{"--test-threads", "2"},
     {{"VELK_TEST_THREADS", "two"}},
     [](RunOptions& o) { o.test_threads = 2; }},
    {{}, {{"VELK_TEST_THREADS", "0"}}, [](RunOptions&) {}},
};

TEST(CommandLineTest, OptionsAndSettingsBecomeRunOptions) {
  for (const RunCase& c : kRuns) {
    const Parsed parsed = parse(c.args, c.env);
    SCOPED_TRACE(describe(c.args));
    ASSERT_EQ(parsed.outcome.kind, Kind::Run) << parsed.outcome.message;
    RunOptions expected;
    c.expect(expected);
    EXPECT_EQ(parsed.outcome.options, expected);
    EXPECT_EQ(parsed.out, "");
    EXPECT_EQ(parsed.err, expected.logfile ? "warning: `--logfile` is deprecated" : "");
  }
}

TEST(CommandLineTest, HelpWinsOverEverythingButScanningAndDuplicates) {
  const Args help_cases[] = {
      {"-h"},
      {"--help"},
      {"--h"},
      {"-qh"},
      {"-h", "--format", "x"},
      {"-h", "--test-threads", "0"},
      {"--help", "-Z", "bogus"},
      {"--help", "--shuffle", "--ignored", "--include-ignored"},
      {"--help", "-Z", "unstable-options", "--report-time"},
  };
  for (const Args& args : help_cases) {
    SCOPED_TRACE(describe(args));
    const Parsed parsed = parse(args, {{"VELK_TEST_TIME_UNIT", "bad"}, kBootstrap});
    EXPECT_EQ(parsed.outcome.kind, Kind::HelpShown);
    EXPECT_EQ(parsed.out, usage_text("velk-tests"));
    EXPECT_EQ(parsed.err, "");
    EXPECT_EQ(parsed.reads, std::vector<std::string>{});
  }
}

TEST(CommandLineTest, UsageTextNamesTheProgramAsInvoked) {
  const Args args{"./target/debug/velk-tests", "--help"};
  StringOutputStream out, err;
  const auto outcome = parse_command_line(args, MapEnvironment{}, out, err);
  EXPECT_EQ(outcome.kind, Kind::HelpShown);
  EXPECT_EQ(out.text(), usage_text("./target/debug/velk-tests"));
}

TEST(CommandLineTest, UnwritableHelpEndsWithAFault) {
  const Args args{"velk-tests", "-h"};
  FailingOutputStream out;
  StringOutputStream err;
  const auto message = abort_message([&] { parse_command_line(args, MapEnvironment{}, out, err); });
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->rfind("failed printing to stdout: ", 0), 0u) << *message;
}

TEST(CommandLineTest, LogfileWarningIsBestEffort) {
  const Args args{"velk-tests", "--logfile", "run.log"};
  StringOutputStream out;
  FailingOutputStream err;
  const auto outcome = parse_command_line(args, MapEnvironment{}, out, err);
  EXPECT_EQ(outcome.kind, Kind::Run);
  EXPECT_EQ(outcome.options.logfile, "run.log");
}

TEST(CommandLineTest, SettingsAreReadOnlyWhereTheyMatter) {
  struct Case {
    Args args;
    std::vector<std::string> reads;
  };
  const Case cases[] = {
      {{}, {"VELK_CHECK_NAMES_FD", "VELK_TEST_NOCAPTURE"}},
      {{"--no-capture"}, {"VELK_CHECK_NAMES_FD"}},
      {{"--nocapture", "--test-threads", "3"}, {"VELK_CHECK_NAMES_FD"}},
      {{"-Z", "unstable-options"},
       {"VELK_ALLOW_UNSTABLE", "VELK_TEST_SHUFFLE", "VELK_TEST_SHUFFLE_SEED", "VELK_CHECK_NAMES_FD",
        "VELK_TEST_NOCAPTURE"}},
      {{"-Z", "unstable-options", "--shuffle", "--shuffle-seed", "1", "--no-capture"},
       {"VELK_ALLOW_UNSTABLE", "VELK_CHECK_NAMES_FD"}},
      {{"-Z", "unstable-options", "--report-time", "--no-capture"},
       {"VELK_ALLOW_UNSTABLE", "VELK_TEST_TIME_UNIT", "VELK_TEST_TIME_INTEGRATION",
        "VELK_TEST_TIME_DOC_EXAMPLE", "VELK_TEST_SHUFFLE", "VELK_TEST_SHUFFLE_SEED",
        "VELK_CHECK_NAMES_FD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.args));
    const Parsed parsed = parse(c.args, {kBootstrap});
    EXPECT_EQ(parsed.outcome.kind, Kind::Run) << parsed.outcome.message;
    EXPECT_EQ(parsed.reads, c.reads);
  }
}

TEST(CommandLineTest, MalformedSettingsEndWithTheirFault) {
  struct Case {
    Args args;
    Env env;
    std::string message;
  };
  const Case cases[] = {
      {{"-Z", "unstable-options", "--report-time"},
       {kBootstrap, {"VELK_TEST_TIME_DOC_EXAMPLE", "2000,500"}},
       "Test execution warn time should be less or equal to the critical time"},
      {{"-Z", "unstable-options", "--ensure-time", "--shuffle"},
       {kBootstrap, {"VELK_TEST_TIME_UNIT", "500"}},
       "Duration variable VELK_TEST_TIME_UNIT expected to have 2 numbers separated by comma, "
       "but got 500"},
      {{"-Z", "unstable-options"},
       {kBootstrap, {"VELK_TEST_SHUFFLE_SEED", "-1"}},
       "VELK_TEST_SHUFFLE_SEED is `-1`, should be a number."},
      // Settings faults come at their step: before the later value checks fail.
      {{"-Z", "unstable-options", "--color", "x"},
       {kBootstrap, {"VELK_TEST_SHUFFLE_SEED", "x"}},
       "VELK_TEST_SHUFFLE_SEED is `x`, should be a number."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.args));
    EXPECT_EQ(abort_message([&] { parse(c.args, c.env); }), c.message);
  }
}

TEST(CommandLineTest, EmptyArgumentListIsTheDefaultRun) {
  StringOutputStream out, err;
  const auto outcome = parse_command_line({}, MapEnvironment{}, out, err);
  EXPECT_EQ(outcome.kind, Kind::Run);
  EXPECT_EQ(outcome.options, RunOptions{});
}

}  // namespace
}  // namespace velk
