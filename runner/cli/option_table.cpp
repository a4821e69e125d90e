/*
 * Holds the table of command-line options and the lookups into it by id, long name and short
 * character. The scanner uses the name lookups to recognize arguments, and evaluation uses the id
 * lookup for its messages. Row order carries meaning: an option's id is its row index, which a
 * compile-time check enforces. The lookups hand out pointers and references into the constant
 * table, so these stay valid for the whole run.
 */
#include "runner/cli/option_table.h"

#include <array>

namespace velk {
namespace {

using enum OptionKind;

// A row gives the id, short character, long name, value placeholder, kind, two marks and the help
// text. '\0' stands for no short character and "" for no long name or no placeholder. The first
// mark is set on the options that evaluation refuses without `-Z unstable-options`, the second
// only on `nocapture`. Evaluation in command_line.cpp gates by id and does not read the first
// mark, so a new unstable option needs a check there as well as the mark here.
constexpr std::array<OptionSpec, kOptionCount> kTable{{
    {OptionId::IncludeIgnored, '\0', "include-ignored", "", Flag, false, false,
     "Run ignored and not ignored tests"},
    {OptionId::Ignored, '\0', "ignored", "", Flag, false, false, "Run only ignored tests"},
    {OptionId::ForceRunInProcess, '\0', "force-run-in-process", "", Flag, true, false,
     "Forces tests to run in-process when panic=abort"},
    {OptionId::ExcludeShouldPanic, '\0', "exclude-should-panic", "", Flag, true, false,
     "Excludes tests marked as should_panic"},
    {OptionId::Test, '\0', "test", "", Flag, false, false, "Run tests and not benchmarks"},
    {OptionId::Bench, '\0', "bench", "", Flag, false, false, "Run benchmarks instead of tests"},
    {OptionId::List, '\0', "list", "", Flag, false, false, "List all tests and benchmarks"},
    {OptionId::FailFast, '\0', "fail-fast", "", Flag, true, false,
     "Don't start new tests after the first failure"},
    {OptionId::Help, 'h', "help", "", Flag, false, false, "Display this message"},
    {OptionId::Logfile, '\0', "logfile", "PATH", Value, false, false,
     "Write logs to the specified file (deprecated)"},
    {OptionId::NoCapture, '\0', "no-capture", "", Flag, false, false,
     "don't capture stdout/stderr of each task, allow printing directly"},
    {OptionId::TestThreads, '\0', "test-threads", "n_threads", Value, false, false,
     "Number of threads used for running tests in parallel"},
    {OptionId::Skip, '\0', "skip", "FILTER", Repeatable, false, false,
     "Skip tests whose names contain FILTER (this flag can be used multiple times)"},
    {OptionId::Quiet, 'q', "quiet", "", Flag, false, false,
     "Display one character per test instead of one line. Alias to --format=terse"},
    {OptionId::Exact, '\0', "exact", "", Flag, false, false,
     "Exactly match filters rather than by substring"},
    {OptionId::Color, '\0', "color", "auto|always|never", Value, false, false,
     "Configure coloring of output:\n"
     "auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
     "always = always colorize output;\n"
     "never  = never colorize output;"},
    // Only the json and junit words are unstable; evaluation gates them itself.
    {OptionId::Format, '\0', "format", "pretty|terse|json|junit", Value, false, false,
     "Configure formatting of output:\n"
     "pretty = Print verbose output;\n"
     "terse  = Display one character per test;\n"
     "json   = Output a json document;\n"
     "junit  = Output a JUnit document"},
    {OptionId::ShowOutput, '\0', "show-output", "", Flag, false, false,
     "Show captured stdout of successful tests"},
    // The unstable switch itself; its value is the feature word, checked in evaluation.
    {OptionId::Unstable, 'Z', "", "unstable-options", Value, false, false,
     "Enable nightly-only flags:\n"
     "unstable-options = Allow use of experimental features"},
    // The variable names must stay in step with environment_settings.h; a test pins them.
    {OptionId::ReportTime, '\0', "report-time", "", Flag, true, false,
     "Show execution time of each test.\n"
     "\n"
     "Threshold values for colorized output can be configured via\n"
     "`VELK_TEST_TIME_UNIT`, `VELK_TEST_TIME_INTEGRATION` and\n"
     "`VELK_TEST_TIME_DOC_EXAMPLE` environment variables.\n"
     "\n"
     "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
     "Durations must be specified in milliseconds, e.g. `500,2000` means that the warn time\n"
     "is 0.5 seconds, and the critical time is 2 seconds.\n"
     "\n"
     "Not available for --format=terse"},
    {OptionId::EnsureTime, '\0', "ensure-time", "", Flag, true, false,
     "Treat excess of the test execution time limit as error.\n"
     "\n"
     "Threshold values for this option can be configured via\n"
     "`VELK_TEST_TIME_UNIT`, `VELK_TEST_TIME_INTEGRATION` and\n"
     "`VELK_TEST_TIME_DOC_EXAMPLE` environment variables.\n"
     "\n"
     "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
     "\n"
     "`CRITICAL_TIME` here means the limit that should not be exceeded by test."},
    {OptionId::Shuffle, '\0', "shuffle", "", Flag, true, false, "Run tests in random order"},
    {OptionId::ShuffleSeed, '\0', "shuffle-seed", "SEED", Value, true, false,
     "Run tests in random order; seed the random number generator with SEED"},
    {OptionId::NoCaptureDeprecated, '\0', "nocapture", "", Flag, false, true,
     "Deprecated, use `--no-capture`"},
}};

// Swapping the first two rows, for example, puts id 1 at index 0, and the check fails at once.
// Without it, option_spec() would return the wrong row, and a message would name the wrong option.
constexpr bool ids_match_positions() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  }
  return true;
}
static_assert(ids_match_positions(), "OptionId values must equal the table rows");

}  // namespace

// Rows come in table order, which find_duplicate_option() follows: `--list --list --test --test`
// is reported as a duplicate of `test`, whose row comes first.
std::span<const OptionSpec> option_table() { return kTable; }

// Plain indexing without a range check, so `id` must be one of the table's ids.
const OptionSpec& option_spec(OptionId id) { return kTable[static_cast<std::size_t>(id)]; }

// Matches whole names only: "color" is found, "col" is not. The result is null for an unknown
// name, which the scanner reports as unrecognized.
const OptionSpec* find_long_option(std::string_view name) {
  // The row for `Z` has an empty long name, and an empty `name` would otherwise match it.
  if (name.empty()) return nullptr;
  for (const OptionSpec& spec : kTable) {
    if (spec.long_name == name) return &spec;
  }
  return nullptr;
}

const OptionSpec* find_short_option(char32_t c) {
  // '\0' marks rows without a short character, so it must not be looked up as one.
  if (c == U'\0') return nullptr;
  for (const OptionSpec& spec : kTable) {
    // The comparison widens the table's character instead of narrowing `c`. Cut to eight bits,
    // U+0168 would become 0x68 and pass for 'h'.
    if (spec.short_name != '\0' && static_cast<char32_t>(spec.short_name) == c) return &spec;
  }
  return nullptr;
}

// Gives both spellings of an option one name in messages, so a doubled `-q` is reported as
// `quiet`. Only the row for `Z` falls back to its short character.
std::string_view canonical_name(const OptionSpec& spec) {
  if (!spec.long_name.empty()) return spec.long_name;
  // The view points into `spec` itself, so it lasts only as long as that object. Table rows meet
  // this; a temporary copy of a row would not.
  return std::string_view(&spec.short_name, 1);
}

}  // namespace velk
