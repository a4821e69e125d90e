/*
 * Checks the command-line parser and the usage text through their public functions. An accepted
 * command line is compared field by field, a refused one by its exact message, so a reworded error
 * has to be changed here too. Inputs that differ only in their values are rows of a table, and one
 * check body serves the whole table.
 */
#include "ci/options/ci_options.h"

#include <velk/velk.h>

namespace velk::ci {
namespace {

// The vector lives until the call returns, which covers the span the parser reads; ParsedOptions
// holds its own strings, so the result does not point back into the arguments.
ParsedOptions parse(std::vector<std::string> args) { return parse_ci_options(args); }

// Values come both as a separate word and after `=`. The second `--timeout` stands after `--`, so
// it belongs to the runner and is not an option given twice.
VELK_CHECK("ci::options::ci_options::reads_every_option_and_the_runner_after_the_separator") {
  const ParsedOptions parsed = parse({"--timeout", "1.5", "--repeat=3", "--shuffle-seed", "42",
                                      "--junit", "out.xml", "--shard", "1/4", "--html", "run.html",
                                      "--trace=run.json", "--", "./runner", "--timeout", "filter"});
  // The options are dereferenced below, so their presence is checked first, with the parser's
  // error as the message.
  assert_true(parsed.options.has_value(), parsed.error);
  const CiOptions& options = *parsed.options;
  expect_eq(options.timeout, std::chrono::milliseconds(1500));
  expect_eq(options.repeat, 3u);
  // `--shuffle` itself is not among the arguments: giving a seed turns shuffling on.
  expect_true(options.shuffle);
  expect_eq(options.shuffle_seed, 42u);
  expect_eq(options.junit, "out.xml");
  expect_eq(options.html, "run.html");
  expect_eq(options.trace, "run.json");
  expect_eq(options.shard, (Shard{1, 4}));
  expect_eq(options.runner, (std::vector<std::string>{"./runner", "--timeout", "filter"}));
}

// Results are rounded to the nearest nanosecond: 1.4 becomes 1 and 2.6 becomes 3, so cutting off
// the fraction would fail the last row.
struct NanosecondCase {
  const char* name;
  const char* text;
  long nanoseconds;
};

// A time limit near the nanosecond stays positive.
const NanosecondCase kNanoseconds[] = {
    {"one_nanosecond", "1e-9", 1},
    {"rounded_down_to_one", "1.4e-9", 1},
    {"rounded_up", "0.0000000026", 3},
};

VELK_CHECK_CASES("ci::options::ci_options::time_limit_near_the_nanosecond", kNanoseconds,
                 [](const NanosecondCase& c) {
                   const ParsedOptions parsed = parse({"--timeout", c.text, "--", "r"});
                   assert_true(parsed.options.has_value(), parsed.error);
                   expect_eq(parsed.options->timeout, std::chrono::nanoseconds(c.nanoseconds));
                 });

// `args` is the whole command line. Rows that end in `-- r` give a valid runner, so that what
// stands before it is the only thing wrong.
struct RejectedCase {
  const char* name;
  std::vector<std::string> args;
  std::string error;
};

// What cannot be meant is rejected.
const RejectedCase kRejected[] = {
    {"timeout_zero",
     {"--timeout", "0", "--", "r"},
     "--timeout takes a positive number of seconds, not `0`"},
    {"timeout_with_a_unit",
     {"--timeout", "1s", "--", "r"},
     "--timeout takes a positive number of seconds, not `1s`"},
    {"timeout_nan",
     {"--timeout", "nan", "--", "r"},
     "--timeout takes a positive number of seconds, not `nan`"},
    {"timeout_below_a_nanosecond",
     {"--timeout", "1e-10", "--", "r"},
     "--timeout takes at least a nanosecond (1e-9 seconds), not `1e-10`"},
    {"timeout_rounding_to_no_nanosecond",
     {"--timeout", "4e-10", "--", "r"},
     "--timeout takes at least a nanosecond (1e-9 seconds), not `4e-10`"},
    {"repeat_zero",
     {"--repeat", "0", "--", "r"},
     "--repeat takes a count from 1 to 1000000, not `0`"},
    {"repeat_with_plus",
     {"--repeat", "+2", "--", "r"},
     "--repeat takes a count from 1 to 1000000, not `+2`"},
    {"shard_index_not_below_total",
     {"--shard", "4/4", "--", "r"},
     "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `4/4`"},
    {"shard_without_total",
     {"--shard", "1", "--", "r"},
     "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `1`"},
    {"shard_total_zero",
     {"--shard", "0/0", "--", "r"},
     "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `0/0`"},
    {"negative_shuffle_seed",
     {"--shuffle-seed", "-1", "--", "r"},
     "--shuffle-seed takes an unsigned 64-bit number, not `-1`"},
    {"unknown_option", {"--frobnicate", "--", "r"}, "unknown option `--frobnicate`"},
    {"option_given_twice",
     {"--repeat", "2", "--repeat", "3", "--", "r"},
     "option `--repeat` given more than once"},
    {"flag_with_a_value", {"--shuffle=yes", "--", "r"}, "option `--shuffle` takes no value"},
    {"junit_without_path", {"--junit"}, "option `--junit` needs PATH"},
    {"empty_junit_path", {"--junit", "", "--", "r"}, "--junit takes a PATH, not an empty one"},
    {"empty_attached_junit_path",
     {"--junit=", "--", "r"},
     "--junit takes a PATH, not an empty one"},
    {"empty_html_path", {"--html", "", "--", "r"}, "--html takes a PATH, not an empty one"},
    {"empty_attached_trace_path",
     {"--trace=", "--", "r"},
     "--trace takes a PATH, not an empty one"},
    {"runner_before_the_separator",
     {"./runner"},
     "unexpected `./runner`: the runner and its arguments come after `--`"},
    {"no_separator",
     {"--timeout", "1"},
     "no runner given: velk-ci [OPTIONS] -- RUNNER [RUNNER-ARGS...]"},
    {"nothing_after_the_separator",
     {"--"},
     "no runner given: velk-ci [OPTIONS] -- RUNNER [RUNNER-ARGS...]"},
};

// Zero and a limit that is too small get different messages: `4e-10` is above zero, yet 0.4 ns
// rounds to 0, so it gets the nanosecond message and not the one about a positive number.
VELK_CHECK_CASES("ci::options::ci_options::rejected", kRejected, [](const RejectedCase& c) {
  const ParsedOptions parsed = parse(c.args);
  expect_eq(parsed.options.has_value(), false);
  expect_eq(parsed.error, c.error);
});

// `-h` stands alone here, without `--`, where `--timeout 1` alone is refused for having no runner.
VELK_CHECK("ci::options::ci_options::help_needs_no_runner") {
  const ParsedOptions parsed = parse({"-h"});
  assert_true(parsed.options.has_value(), parsed.error);
  expect_true(parsed.options->help);
}

struct UsageCase {
  const char* name;
  // Searched for as a substring. The shuffle row ends in a space because `--shuffle` alone would
  // also match inside `--shuffle-seed`, and the row would pass without the flag's own entry.
  const char* text;
};

// The usage names every option and the variables of the test engines.
const UsageCase kUsage[] = {
    {"timeout", "--timeout SECONDS"},
    {"repeat", "--repeat N"},
    {"shuffle", "--shuffle "},
    {"shuffle_seed", "--shuffle-seed SEED"},
    {"junit", "--junit PATH"},
    {"shard", "--shard INDEX/TOTAL"},
    {"html", "--html PATH"},
    {"trace", "--trace PATH"},
    {"help", "--help"},
    {"test_total_shards", "TEST_TOTAL_SHARDS"},
    {"xml_output_file", "XML_OUTPUT_FILE"},
    {"test_premature_exit_file", "TEST_PREMATURE_EXIT_FILE"},
    {"test_shard_status_file", "TEST_SHARD_STATUS_FILE"},
};

VELK_CHECK_CASES("ci::options::ci_options::usage_names", kUsage,
                 [](const UsageCase& c) { expect_contains(ci_usage_text(), c.text); });

}  // namespace
}  // namespace velk::ci
