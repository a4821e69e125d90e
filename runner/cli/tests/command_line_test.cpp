/*
 * Drives parse_command_line with tables of argument lists and checks what one call leaves behind:
 * the outcome, the text on both streams and the environment variables it looked up. Rows pass
 * through parse(), which adds a program name and supplies an in-memory environment and string
 * streams. Rejected lines, accepted runs and help are told apart by the outcome's kind, while
 * malformed environment settings and unwritable help end in an Abort that abort_message catches.
 * Several rows hold two faults at once, so the tables also fix the order of the parser's steps.
 * Reordering those steps changes which fault is reported or which variables are read.
 */
#include "runner/cli/command_line.h"

#include <velk/velk.h>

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

// Goes into a row's environment when `-Z` has to be accepted; without it the switch is refused, as
// in switch_without_permission. It has to stay above the tables, because objects in one source
// file are initialized in order of definition and the rows copy this pair.
const std::pair<std::string, std::string> kBootstrap{"VELK_ALLOW_UNSTABLE", ""};

// Records which variables were looked at, to hold the parser to reading each setting only at the
// step that needs it.
class RecordingEnvironment final : public Environment {
 public:
  // Copies the row's pairs into the map without going through raw(), so filling the environment
  // leaves the record empty.
  explicit RecordingEnvironment(const Env& values) {
    for (const auto& [name, value] : values) values_.set(name, value);
  }
  // Notes the name before the lookup, so a variable that is not set is recorded just like one that
  // is. The settings_read rows depend on this: they list the shuffle variables although their
  // environment holds only the permission.
  std::optional<std::string> raw(std::string_view name) const override {
    reads.emplace_back(name);
    return values_.raw(name);
  }
  // Mutable because raw() is const in the interface. Names stay in lookup order and repeats are
  // kept, so a variable read twice would show up as two entries.
  mutable std::vector<std::string> reads;

 private:
  MapEnvironment values_;
};

// Stands for a closed pipe: both writing and flushing throw. The parser has to treat the two
// streams differently, with a fault when help cannot be written to the output and no effect when
// the logfile warning cannot be written to the error stream.
class FailingOutputStream final : public OutputStream {
 public:
  void write(std::string_view) override { throw OutputError::from_errno(EPIPE); }
  void flush() override { throw OutputError::from_errno(EPIPE); }
};

// What one call produced. The members own their contents, so they stay valid after the streams and
// the environment local to parse() are gone.
struct Parsed {
  CommandLineOutcome outcome;
  std::string out;
  std::string err;
  std::vector<std::string> reads;
};

// Puts the program name in front, so rows list only what follows it: {"-q"} reaches the parser as
// {"velk-tests", "-q"}. The help check expects this same name in the usage text. An Abort is not
// caught here but passes through to the caller, which the malformed_setting check needs.
Parsed parse(const Args& options, const Env& env = {}) {
  Args args{"velk-tests"};
  args.insert(args.end(), options.begin(), options.end());
  RecordingEnvironment environment(env);
  StringOutputStream out, err;
  CommandLineOutcome outcome = parse_command_line(args, environment, out, err);
  // The order must match the members of Parsed, since out, err and their strings have the same
  // types and a swap would still compile.
  return {std::move(outcome), out.text(), err.text(), environment.reads};
}

// A command line that must be refused. The environment matters even here: the same `-Z bogus` is
// refused for lack of permission when env is empty, and as an unknown switch when it holds
// kBootstrap.
struct FailureCase {
  const char* name;
  Args args;
  Env env;
  // Compared in full, so a change of wording in the parser has to be made here as well.
  std::string message;
};

// Every message the parser can give, and the order in which competing faults are reported.
const FailureCase kFailures[] = {
    // Scanning.
    {"unknown_long_option", {"--bogus"}, {}, "Unrecognized option: 'bogus'"},
    {"unknown_long_option_with_value", {"--bogus=1"}, {}, "Unrecognized option: 'bogus'"},
    {"unknown_option_after_help", {"--help", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
    {"unknown_letter_in_a_group", {"-qx"}, {}, "Unrecognized option: 'x'"},
    {"non_ascii_letter", {"-q\u00e9"}, {}, "Unrecognized option: '\u00e9'"},
    {"letter_outside_the_basic_plane", {"-\U0001F600q"}, {}, "Unrecognized option: '\U0001F600'"},
    {"equals_sign_in_a_group", {"-q="}, {}, "Unrecognized option: '='"},
    {"three_dashes", {"---"}, {}, "Unrecognized option: '-'"},
    {"empty_long_name_with_value", {"--=x"}, {}, "Unrecognized option: ''"},
    {"one_letter_long_name", {"--x"}, {}, "Unrecognized option: 'x'"},
    {"long_name_in_the_wrong_case", {"--Help"}, {}, "Unrecognized option: 'Help'"},
    {"letter_in_the_wrong_case", {"-H"}, {}, "Unrecognized option: 'H'"},
    {"unknown_option_wins_over_a_duplicate",
     {"--list", "--list", "--bogus"},
     {},
     "Unrecognized option: 'bogus'"},
    {"logfile_without_argument", {"--logfile"}, {}, "Argument to option 'logfile' missing"},
    {"skip_without_argument", {"--skip"}, {}, "Argument to option 'skip' missing"},
    {"z_without_argument", {"-Z"}, {kBootstrap}, "Argument to option 'Z' missing"},
    {"long_z_without_argument", {"--Z"}, {}, "Argument to option 'Z' missing"},
    {"z_without_argument_in_a_group", {"-qZ"}, {}, "Argument to option 'Z' missing"},
    {"flag_with_attached_value", {"--list=1"}, {}, "Option 'list' does not take an argument"},
    {"long_spelled_letter_with_value", {"--q=1"}, {}, "Option 'q' does not take an argument"},
    {"help_with_empty_attached_value", {"--help="}, {}, "Option 'help' does not take an argument"},
    // Duplicates, checked in table order after the whole scan.
    {"quiet_as_letter_then_long", {"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
    {"quiet_as_long_letter_then_letter", {"--q", "-q"}, {}, "Option 'quiet' given more than once"},
    {"help_twice", {"--help", "--help"}, {}, "Option 'help' given more than once"},
    {"help_twice_in_a_group", {"-hh"}, {}, "Option 'help' given more than once"},
    {"color_twice_in_both_spellings",
     {"--color", "auto", "--color=auto"},
     {},
     "Option 'color' given more than once"},
    {"z_twice",
     {"-Zunstable-options", "-Z", "unstable-options"},
     {kBootstrap},
     "Option 'Z' given more than once"},
    {"duplicates_reported_in_table_order",
     {"--list", "--list", "--ignored", "--ignored"},
     {},
     "Option 'ignored' given more than once"},
    {"nocapture_twice",
     {"--nocapture", "--nocapture"},
     {},
     "Option 'nocapture' given more than once"},
    // The unstable switch.
    {"switch_without_permission",
     {"-Z", "unstable-options"},
     {},
     "the option `Z` is only accepted on the nightly compiler"},
    {"unknown_switch_without_permission",
     {"-Z", "bogus"},
     {},
     "the option `Z` is only accepted on the nightly compiler"},
    {"unknown_switch", {"-Z", "bogus"}, {kBootstrap}, "Unrecognized option to `Z`"},
    {"switch_in_the_wrong_case",
     {"-Z", "Unstable-options"},
     {kBootstrap},
     "Unrecognized option to `Z`"},
    {"empty_switch", {"-Z="}, {kBootstrap}, "Unrecognized option to `Z`"},
    {"switch_refused_before_the_format",
     {"--format", "json", "-Z", "unstable-options"},
     {},
     "the option `Z` is only accepted on the nightly compiler"},
    {"permission_not_utf8",
     {"-Z", "unstable-options"},
     {{"VELK_ALLOW_UNSTABLE", "\xff"}},
     "the option `Z` is only accepted on the nightly compiler"},
    // Unstable options without the switch, in evaluation order.
    {"force_run_in_process_without_switch",
     {"--force-run-in-process"},
     {kBootstrap},
     "The \"force-run-in-process\" flag is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {"exclude_should_panic_without_switch",
     {"--exclude-should-panic"},
     {},
     "The \"exclude-should-panic\" flag is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {"fail_fast_without_switch",
     {"--fail-fast"},
     {},
     "The \"fail-fast\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {"report_time_without_switch",
     {"--report-time"},
     {},
     "The \"report-time\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {"ensure_time_without_switch",
     {"--ensure-time"},
     {},
     "The \"ensure-time\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {"shuffle_without_switch",
     {"--shuffle"},
     {},
     "The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {"shuffle_seed_without_switch",
     {"--shuffle-seed", "5"},
     {},
     "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {"force_run_in_process_reported_before_ensure_time",
     {"--ensure-time", "--force-run-in-process"},
     {},
     "The \"force-run-in-process\" flag is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    {"fail_fast_reported_before_shuffle",
     {"--shuffle", "--fail-fast"},
     {},
     "The \"fail-fast\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {"shuffle_reported_before_shuffle_seed",
     {"--shuffle-seed", "x", "--shuffle"},
     {},
     "The \"shuffle\" flag is only accepted on the nightly compiler with -Z unstable-options"},
    {"shuffle_seed_refused_before_its_value",
     {"--shuffle-seed", "x"},
     {},
     "The \"shuffle-seed\" option is only accepted on the nightly compiler with -Z "
     "unstable-options"},
    // Values.
    {"empty_shuffle_seed",
     {"-Zunstable-options", "--shuffle-seed="},
     {kBootstrap},
     "argument for --shuffle-seed must be a number (error: cannot parse integer from empty "
     "string)"},
    {"negative_shuffle_seed",
     {"-Zunstable-options", "--shuffle-seed", "-1"},
     {kBootstrap},
     "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
    {"shuffle_seed_too_large",
     {"-Zunstable-options", "--shuffle-seed", "18446744073709551616"},
     {kBootstrap},
     "argument for --shuffle-seed must be a number (error: number too large to fit in target "
     "type)"},
    {"ignored_and_include_ignored",
     {"--ignored", "--include-ignored"},
     {},
     "the options --include-ignored and --ignored are mutually exclusive"},
    {"ignored_conflict_before_thread_count",
     {"--ignored", "--include-ignored", "--test-threads", "0"},
     {},
     "the options --include-ignored and --ignored are mutually exclusive"},
    {"zero_threads", {"--test-threads", "0"}, {}, "argument for --test-threads must not be 0"},
    {"zero_threads_with_leading_zeros",
     {"--test-threads=000"},
     {},
     "argument for --test-threads must not be 0"},
    {"empty_thread_count",
     {"--test-threads="},
     {},
     "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty "
     "string)"},
    {"negative_thread_count",
     {"--test-threads", "-1"},
     {},
     "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
    {"thread_count_of_a_plus_sign",
     {"--test-threads", "+"},
     {},
     "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
    {"thread_count_too_large",
     {"--test-threads", "18446744073709551616"},
     {},
     "argument for --test-threads must be a number > 0 (error: number too large to fit in "
     "target type)"},
    {"thread_count_before_color",
     {"--test-threads", "0", "--color", "x"},
     {},
     "argument for --test-threads must not be 0"},
    {"color_in_the_wrong_case",
     {"--color", "Always"},
     {},
     "argument for --color must be auto, always, or never (was Always)"},
    {"empty_color", {"--color="}, {}, "argument for --color must be auto, always, or never (was )"},
    {"color_before_format",
     {"--color", "x", "--format", "x"},
     {},
     "argument for --color must be auto, always, or never (was x)"},
    {"json_format_without_switch",
     {"--format", "json"},
     {kBootstrap},
     "The \"json\" format is only accepted on the nightly compiler with -Z unstable-options"},
    {"junit_format_without_switch",
     {"--format=junit"},
     {},
     "The \"junit\" format is only accepted on the nightly compiler with -Z unstable-options"},
    {"format_in_the_wrong_case",
     {"--format", "JSON"},
     {},
     "argument for --format must be pretty, terse, json or junit (was JSON)"},
    {"empty_format",
     {"--format="},
     {},
     "argument for --format must be pretty, terse, json or junit (was )"},
    {"format_of_two_dashes",
     {"--format", "--"},
     {},
     "argument for --format must be pretty, terse, json or junit (was --)"},
    {"unknown_format_after_quiet",
     {"-q", "--format", "tersE"},
     {},
     "argument for --format must be pretty, terse, json or junit (was tersE)"},
    // A failing command line writes no deprecation warning.
    {"no_logfile_warning_on_failure",
     {"--logfile", "run.log", "--color", "x"},
     {},
     "argument for --color must be auto, always, or never (was x)"},
};

// Where a row holds several faults, its message tells which step comes first. Scanning covers the
// whole line before duplicates are looked for, so `--list --list --bogus` reports 'bogus'.
// Duplicates then follow the table and not the command line: `--list --list --ignored --ignored`
// reports 'ignored', which is entry 1 of OptionId while List is entry 6. After that come the `-Z`
// switch, the unstable options used without it, and last the values.
VELK_CHECK_CASES("cli::command_line::fault", kFailures, [](const FailureCase& c) {
  const Parsed parsed = parse(c.args, c.env);
  expect_eq(parsed.outcome.kind, Kind::Failed);
  // The text arrives in the outcome and not on a stream; the two checks below hold the parser to
  // leaving the printing to its caller.
  expect_eq(parsed.outcome.message, c.message);
  expect_eq(parsed.out, "");
  // Matters most for no_logfile_warning_on_failure: `--logfile run.log --color x` must not have
  // written the deprecation warning by the time the color is refused, so the warning has to wait
  // until the values have been checked.
  expect_eq(parsed.err, "");
});

// A command line that must be accepted, with the way its options differ from a default RunOptions.
// Fields that expect leaves alone are checked too, since the whole object is compared.
struct RunCase {
  const char* name;
  Args args;
  Env env;
  // Each lambda has a type of its own; std::function lets all rows share one member type.
  std::function<void(RunOptions&)> expect;  // changes the defaults into the expected options
};

// An empty lambda says that the result equals the defaults, which is a real check where an option
// or variable is overruled. With `-q --format pretty` the explicit format wins over quiet, and
// with `--shuffle-seed 5` the variable's malformed "-1" must not even be read, or the call would
// end in an Abort.
const RunCase kRuns[] = {
    {"defaults", {}, {}, [](RunOptions&) {}},
    {"quiet_letter", {"-q"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
    {"quiet_long_letter", {"--q"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
    {"format_pretty_overrides_quiet", {"-q", "--format", "pretty"}, {}, [](RunOptions&) {}},
    {"format_terse", {"--format=terse"}, {}, [](RunOptions& o) { o.format = ReportFormat::Terse; }},
    {"format_json_with_switch",
     {"-q", "--format", "json", "-Z", "unstable-options"},
     {kBootstrap},
     [](RunOptions& o) { o.format = ReportFormat::Json; }},
    {"format_junit_with_switch",
     {"-Zunstable-options", "--format", "junit"},
     {kBootstrap},
     [](RunOptions& o) { o.format = ReportFormat::Junit; }},
    {"filters_around_exact",
     {"foo", "--exact", "bar"},
     {},
     [](RunOptions& o) {
       // Arguments that are not options become filters in the order given, and they do not end
       // option scanning: `--exact` after "foo" is still recognized.
       o.filters = {"foo", "bar"};
       o.exact = true;
     }},
    {"everything_after_two_dashes_is_a_filter",
     {"--", "--exact", "-q"},
     {},
     [](RunOptions& o) {
       // The first `--` ends option scanning and is itself dropped, so the format keeps its
       // default although "-q" follows.
       o.filters = {"--exact", "-q"};
     }},
    {"dash_and_empty_text_are_filters",
     {"-", ""},
     {},
     [](RunOptions& o) {
       // A lone dash has no letter after it and counts as a filter, not as an empty group of short
       // options.
       o.filters = {"-", ""};
     }},
    {"skip_takes_the_next_argument_whatever_it_is",
     {"--skip", "a", "--skip=b", "--skip", "--list"},
     {},
     [](RunOptions& o) {
       // An option that needs a value takes the next argument without looking at it. The third
       // `--skip` therefore swallows "--list", and the expected list flag stays at its default.
       // Values are collected in command-line order from both the separate and the `=` form.
       o.skip = {"a", "b", "--list"};
     }},
    {"thread_count_attached", {"--test-threads=4"}, {}, [](RunOptions& o) { o.test_threads = 4; }},
    {"thread_count_separate",
     {"--test-threads", "4"},
     {},
     [](RunOptions& o) { o.test_threads = 4; }},
    {"thread_count_with_plus",
     {"--test-threads", "+4"},
     {},
     [](RunOptions& o) { o.test_threads = 4; }},
    {"largest_thread_count",
     {"--test-threads", "18446744073709551615"},
     {},
     [](RunOptions& o) { o.test_threads = 18446744073709551615u; }},
    {"bench_alone",
     {"--bench"},
     {},
     [](RunOptions& o) {
       // Tests are turned off only when `--bench` comes without `--test`. The next row gives both
       // and changes run_benchmarks alone, so run_tests keeps its default there.
       o.run_tests = false;
       o.run_benchmarks = true;
     }},
    {"bench_and_test", {"--bench", "--test"}, {}, [](RunOptions& o) { o.run_benchmarks = true; }},
    {"test_alone", {"--test"}, {}, [](RunOptions&) {}},
    {"list_with_output",
     {"--list", "--show-output"},
     {},
     [](RunOptions& o) {
       o.list = true;
       o.show_output = true;
     }},
    {"include_ignored",
     {"--include-ignored"},
     {},
     [](RunOptions& o) { o.ignored_mode = IgnoredMode::Include; }},
    {"ignored_only", {"--ignored"}, {}, [](RunOptions& o) { o.ignored_mode = IgnoredMode::Only; }},
    {"color_auto", {"--color", "auto"}, {}, [](RunOptions&) {}},
    {"color_always", {"--color", "always"}, {}, [](RunOptions& o) { o.color = ColorMode::Always; }},
    {"color_never", {"--color=never"}, {}, [](RunOptions& o) { o.color = ColorMode::Never; }},
    {"both_capture_spellings",
     {"--nocapture", "--no-capture"},
     {},
     [](RunOptions& o) { o.no_capture = true; }},
    {"nocapture", {"--nocapture"}, {}, [](RunOptions& o) { o.no_capture = true; }},
    {"logfile_takes_the_next_argument",
     {"--logfile", "--list"},
     {},
     [](RunOptions& o) { o.logfile = "--list"; }},
    {"empty_logfile", {"--logfile="}, {}, [](RunOptions& o) { o.logfile = ""; }},
    // The switch, written every way the grammar allows.
    {"switch_as_two_arguments",
     {"-Z", "unstable-options", "--shuffle"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle = true; }},
    {"switch_attached_to_its_letter",
     {"-Zunstable-options", "--shuffle"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle = true; }},
    {"switch_as_long_option",
     {"--Z=unstable-options", "--shuffle"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle = true; }},
    {"switch_in_a_group",
     {"-qZunstable-options", "--shuffle"},
     {kBootstrap},
     [](RunOptions& o) {
       // In a group, letters are read from the left until one takes a value, and that one gets the
       // rest of the argument. In "-qZunstable-options" the q is a flag, so scanning goes on to Z,
       // whose value is "unstable-options". Turning it round would hand the q to Z as part of its
       // value.
       o.shuffle = true;
       o.format = ReportFormat::Terse;
     }},
    {"unstable_flags_with_switch",
     {"-Z", "unstable-options", "--force-run-in-process", "--exclude-should-panic", "--fail-fast"},
     {kBootstrap},
     [](RunOptions& o) {
       o.force_run_in_process = true;
       // The field set by `--exclude-should-panic`; its name differs from the option's.
       o.exclude_expected_abort = true;
       o.fail_fast = true;
     }},
    {"shuffle_seed_zero",
     {"-Z", "unstable-options", "--shuffle-seed", "0"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 0; }},
    {"shuffle_seed_with_plus_and_zeros",
     {"-Z", "unstable-options", "--shuffle-seed=+007"},
     {kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 7; }},
    {"report_time",
     {"-Z", "unstable-options", "--report-time"},
     {kBootstrap},
     [](RunOptions& o) { o.time_limits = TimeLimits{}; }},
    {"ensure_time_reads_the_unit_limits",
     {"-Z", "unstable-options", "--ensure-time"},
     {kBootstrap, {"VELK_TEST_TIME_UNIT", "500,2000"}},
     [](RunOptions& o) {
       // Time limits are present only when `--report-time` or `--ensure-time` was given. Starting
       // from the defaults also checks that the two kinds without a variable in this row keep
       // their own limits.
       o.time_limits = TimeLimits{};
       // This flag is what separates `--ensure-time` from `--report-time`, whose row above leaves
       // it at the default.
       o.time_limits->error_on_excess = true;
       // The variable holds the warning time and then the critical time in milliseconds, so
       // "500,2000" gives 500 ms and 2000 ms.
       o.time_limits->unit = {milliseconds(500), milliseconds(2000)};
     }},
    // Settings from the environment, and when they are ignored.
    {"nocapture_variable_empty",
     {},
     {{"VELK_TEST_NOCAPTURE", ""}},
     [](RunOptions& o) { o.no_capture = true; }},
    {"nocapture_variable_zero", {}, {{"VELK_TEST_NOCAPTURE", "0"}}, [](RunOptions&) {}},
    {"nocapture_variable_double_zero",
     {},
     {{"VELK_TEST_NOCAPTURE", "00"}},
     [](RunOptions& o) { o.no_capture = true; }},
    {"shuffle_variables_unread_without_switch",
     {},
     {{"VELK_TEST_SHUFFLE", "1"}, {"VELK_TEST_SHUFFLE_SEED", "x"}, kBootstrap},
     [](RunOptions&) {}},
    {"shuffle_variable",
     {"-Z", "unstable-options"},
     {{"VELK_TEST_SHUFFLE", "1"}, kBootstrap},
     [](RunOptions& o) { o.shuffle = true; }},
    {"shuffle_variable_zero",
     {"-Z", "unstable-options"},
     {{"VELK_TEST_SHUFFLE", "0"}, kBootstrap},
     [](RunOptions&) {}},
    {"shuffle_seed_variable",
     {"-Z", "unstable-options"},
     {{"VELK_TEST_SHUFFLE_SEED", "42"}, kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 42; }},
    {"shuffle_seed_option_over_variable",
     {"-Z", "unstable-options", "--shuffle-seed", "5"},
     {{"VELK_TEST_SHUFFLE_SEED", "-1"}, kBootstrap},
     [](RunOptions& o) { o.shuffle_seed = 5; }},
    {"time_unit_variable_unread_without_report_time",
     {"-Z", "unstable-options"},
     {{"VELK_TEST_TIME_UNIT", "bad"}, kBootstrap},
     [](RunOptions&) {}},
    {"thread_count_option_over_variable",
     {"--test-threads", "2"},
     {{"VELK_TEST_THREADS", "two"}},
     [](RunOptions& o) { o.test_threads = 2; }},
    {"threads_variable_left_to_the_run", {}, {{"VELK_TEST_THREADS", "0"}}, [](RunOptions&) {}},
};

// RunOptions has too many fields for velk to print them one by one: on failure the row's name and
// its expectation above tell what was meant.
VELK_CHECK_CASES("cli::command_line::run", kRuns, [](const RunCase& c) {
  const Parsed parsed = parse(c.args, c.env);
  // Comes first because the options mean little for a line that was refused. The parser's message
  // is passed along to show why a row that should run did not.
  assert_eq(parsed.outcome.kind, Kind::Run, parsed.outcome.message);
  RunOptions expected;
  // Applied to a fresh object for each row, so no change carries over to the next one.
  c.expect(expected);
  // Covers settings that must be left alone as well. In threads_variable_left_to_the_run the
  // variable is "0", which read_thread_count_variable refuses with an Abort, so this comparison is
  // reached only if the parser does not read it.
  expect_eq(parsed.outcome.options, expected);
  expect_eq(parsed.out, "");
  // The warning depends on whether a logfile was given, not on its text, so it is worked out from
  // the expected options and needs no column in the table. Rows without a logfile must leave the
  // error stream empty.
  expect_eq(parsed.err, expected.logfile ? "warning: `--logfile` is deprecated" : "");
});

// Needs no expected result of its own: all rows must give the same usage text, whatever else
// stands on the line.
struct HelpCase {
  const char* name;
  Args args;
};

// Help wins over everything but scanning and duplicates.
const HelpCase kHelp[] = {
    {"letter", {"-h"}},
    {"long", {"--help"}},
    {"long_spelled_letter", {"--h"}},
    {"in_a_group", {"-qh"}},
    {"before_a_bad_format", {"-h", "--format", "x"}},
    {"before_zero_threads", {"-h", "--test-threads", "0"}},
    {"before_an_unknown_switch", {"--help", "-Z", "bogus"}},
    {"before_conflicts_and_unstable_flags",
     {"--help", "--shuffle", "--ignored", "--include-ignored"}},
    {"before_reading_time_limits", {"--help", "-Z", "unstable-options", "--report-time"}},
};

// The environment is made hostile on purpose. The last row asks for `--report-time` while the unit
// limit is "bad", which would end in an Abort if help were handled after the time limits are read.
// The other rows carry bad values, conflicts or unstable flags that would be refused at a later
// step.
VELK_CHECK_CASES("cli::command_line::help", kHelp, [](const HelpCase& c) {
  const Parsed parsed = parse(c.args, {{"VELK_TEST_TIME_UNIT", "bad"}, kBootstrap});
  expect_eq(parsed.outcome.kind, Kind::HelpShown);
  expect_eq(parsed.out, usage_text("velk-tests"));
  expect_eq(parsed.err, "");
  // Stronger than the absence of a fault: not even the permission for `-Z` may be looked up,
  // although two rows contain the switch.
  expect_eq(parsed.reads, std::vector<std::string>{});
});

// Calls the parser directly because parse() fixes the program name. The first argument has to
// reach the usage text whole, with its directories.
VELK_CHECK("cli::command_line::usage_text_names_the_program_as_invoked") {
  const Args args{"./target/debug/velk-tests", "--help"};
  StringOutputStream out, err;
  const auto outcome = parse_command_line(args, MapEnvironment{}, out, err);
  expect_eq(outcome.kind, Kind::HelpShown);
  expect_eq(out.text(), usage_text("./target/debug/velk-tests"));
}

// Help is the whole result of such a run, so failing to print it must not pass as HelpShown. The
// parser turns the stream's OutputError into an Abort; if the OutputError escaped as it is,
// abort_message would not catch it as an Abort.
VELK_CHECK("cli::command_line::unwritable_help_ends_with_a_fault") {
  const Args args{"velk-tests", "-h"};
  FailingOutputStream out;
  StringOutputStream err;
  const auto message = abort_message([&] { parse_command_line(args, MapEnvironment{}, out, err); });
  // Must stop the check when there was no fault, since the next line dereferences the optional.
  assert_true(message.has_value(), "no fault");
  // Only the beginning is fixed, because what follows describes the system error and may differ
  // between platforms.
  expect_starts_with(*message, "failed printing to stdout: ");
}

// The opposite of the help case: the warning is a side remark, so the parser has to swallow the
// stream's exception and still return the run with its logfile set.
VELK_CHECK("cli::command_line::logfile_warning_is_best_effort") {
  const Args args{"velk-tests", "--logfile", "run.log"};
  StringOutputStream out;
  FailingOutputStream err;
  const auto outcome = parse_command_line(args, MapEnvironment{}, out, err);
  expect_eq(outcome.kind, Kind::Run);
  expect_eq(outcome.options.logfile, "run.log");
}

// The names expected in reads are in lookup order, so a row fails on a missing, an extra, a
// repeated or a moved lookup.
struct ReadsCase {
  const char* name;
  Args args;
  std::vector<std::string> reads;
};

// Settings are read only where they matter.
const ReadsCase kReads[] = {
    {"default_run", {}, {"VELK_CHECK_NAMES_FD", "VELK_TEST_NOCAPTURE"}},
    {"no_capture_option", {"--no-capture"}, {"VELK_CHECK_NAMES_FD"}},
    {"nocapture_and_thread_count", {"--nocapture", "--test-threads", "3"}, {"VELK_CHECK_NAMES_FD"}},
    {"switch",
     {"-Z", "unstable-options"},
     {"VELK_ALLOW_UNSTABLE", "VELK_TEST_SHUFFLE", "VELK_TEST_SHUFFLE_SEED", "VELK_CHECK_NAMES_FD",
      "VELK_TEST_NOCAPTURE"}},
    {"shuffle_options_leave_their_variables",
     {"-Z", "unstable-options", "--shuffle", "--shuffle-seed", "1", "--no-capture"},
     {"VELK_ALLOW_UNSTABLE", "VELK_CHECK_NAMES_FD"}},
    {"report_time",
     {"-Z", "unstable-options", "--report-time", "--no-capture"},
     {"VELK_ALLOW_UNSTABLE", "VELK_TEST_TIME_UNIT", "VELK_TEST_TIME_INTEGRATION",
      "VELK_TEST_TIME_DOC_EXAMPLE", "VELK_TEST_SHUFFLE", "VELK_TEST_SHUFFLE_SEED",
      "VELK_CHECK_NAMES_FD"}},
};

// The longest row shows the sequence: permission for `-Z`, the unit, integration and doc example
// limits, the two shuffle variables, then VELK_CHECK_NAMES_FD. The capture variable would come
// last, but `--no-capture` has already settled it. An option given on the line spares the lookup
// of its variable, and without `-Z` the shuffle variables are not touched.
VELK_CHECK_CASES("cli::command_line::settings_read", kReads, [](const ReadsCase& c) {
  // Every row gets the permission, so rows without the switch also show that it is not looked up
  // needlessly.
  const Parsed parsed = parse(c.args, {kBootstrap});
  expect_eq(parsed.outcome.kind, Kind::Run, parsed.outcome.message);
  expect_eq(parsed.reads, c.reads);
});

// A setting that the parser reads and cannot use. Unlike a bad option this gives no Failed
// outcome; the call ends in an Abort with the message.
struct MalformedCase {
  const char* name;
  Args args;
  Env env;
  std::string message;
};

// Rows hold only the variables they need, and each command line makes the parser read the bad one.
// A seed of "-1" is reported here under the variable's name, while the same value given to
// `--shuffle-seed` is a Failed outcome with other words.
const MalformedCase kMalformed[] = {
    {"doc_example_warn_above_critical",
     {"-Z", "unstable-options", "--report-time"},
     {kBootstrap, {"VELK_TEST_TIME_DOC_EXAMPLE", "2000,500"}},
     "Test execution warn time should be less or equal to the critical time"},
    {"unit_limit_of_one_number",
     {"-Z", "unstable-options", "--ensure-time", "--shuffle"},
     {kBootstrap, {"VELK_TEST_TIME_UNIT", "500"}},
     "Duration variable VELK_TEST_TIME_UNIT expected to have 2 numbers separated by comma, "
     "but got 500"},
    {"negative_shuffle_seed",
     {"-Z", "unstable-options"},
     {kBootstrap, {"VELK_TEST_SHUFFLE_SEED", "-1"}},
     "VELK_TEST_SHUFFLE_SEED is `-1`, should be a number."},
    // Settings faults come at their step: before the later value checks fail.
    {"shuffle_seed_before_a_bad_color",
     {"-Z", "unstable-options", "--color", "x"},
     {kBootstrap, {"VELK_TEST_SHUFFLE_SEED", "x"}},
     "VELK_TEST_SHUFFLE_SEED is `x`, should be a number."},
};

VELK_CHECK_CASES("cli::command_line::malformed_setting", kMalformed, [](const MalformedCase& c) {
  // The result of parse() is dropped, since it must not return. If it did, abort_message would
  // give nothing, which does not equal the expected text.
  expect_eq(abort_message([&] { parse(c.args, c.env); }), c.message);
});

// Here even the program name is absent, which parse() cannot produce because it always adds one.
// The parser must not take the first argument for granted.
VELK_CHECK("cli::command_line::empty_argument_list_is_the_default_run") {
  StringOutputStream out, err;
  const auto outcome = parse_command_line({}, MapEnvironment{}, out, err);
  expect_eq(outcome.kind, Kind::Run);
  expect_eq(outcome.options, RunOptions{});
}

}  // namespace
}  // namespace velk
