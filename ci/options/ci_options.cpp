/*
 * Turns the command line into a CiOptions or an error message. One table of rows serves both
 * parsing and help: parse_ci_options finds an option's row by name and calls its function to check
 * and store the value, and ci_usage_text prints the same rows. Parsing stops at the first mistake,
 * or at `--`, after which the arguments belong to the runner. A row's function reports success
 * with an empty string; on an error the half-filled options are dropped and only the message is
 * returned.
 */
#include "ci/options/ci_options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <variant>

#include "text/long_option.h"
#include "text/number_rule.h"

namespace velk::ci {
namespace {

// An empty `value` also decides parsing: such an option refuses a value, and the others insist on
// one.
struct OptionRow {
  std::string_view name;
  std::string_view value;  // empty for a flag
  std::string_view help;
  // Applies the value (empty for a flag); returns an error message or "".
  std::string (*apply)(CiOptions&, std::string_view);
};

std::string set_timeout(CiOptions& options, std::string_view text) {
  double seconds = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // from_chars also reads "nan" and "inf". Writing !(seconds > 0) rather than seconds <= 0 refuses
  // nan, for which both comparisons are false. The end test refuses trailing text such as "5s".
  // The upper bound keeps the product below at 1e18, which fits a long long.
  if (ec != std::errc() || end != text.data() + text.size() || !(seconds > 0) ||
      !std::isfinite(seconds) || seconds > 1e9) {
    return "--timeout takes a positive number of seconds, not `" + std::string(text) + "`";
  }
  // Time is counted in nanoseconds; a limit that would round to none is refused rather than
  // silently becoming no limit at all.
  const long long nanoseconds = std::llround(seconds * 1e9);
  // For example, 4e-10 seconds is 0.4 ns, rounds to 0 and is refused, while 6e-10 rounds to 1 and
  // is kept.
  if (nanoseconds < 1) {
    return "--timeout takes at least a nanosecond (1e-9 seconds), not `" + std::string(text) + "`";
  }
  options.timeout = std::chrono::nanoseconds(nanoseconds);
  return "";
}

std::string set_repeat(CiOptions& options, std::string_view text) {
  const std::optional<std::uint64_t> count = parse_count(text);
  // The range is tested on the 64-bit count, before the cast to unsigned could cut a larger one
  // down.
  if (!count || *count == 0 || *count > 1000000) {
    return "--repeat takes a count from 1 to 1000000, not `" + std::string(text) + "`";
  }
  options.repeat = static_cast<unsigned>(*count);
  return "";
}

std::string set_seed(CiOptions& options, std::string_view text) {
  options.shuffle_seed = parse_count(text);
  // Tests whether a number was read, not its value, so 0 is a seed like any other.
  if (!options.shuffle_seed) {
    return "--shuffle-seed takes an unsigned 64-bit number, not `" + std::string(text) + "`";
  }
  // A seed alone turns shuffling on; giving --shuffle as well is allowed, since the two are
  // different rows.
  options.shuffle = true;
  return "";
}

std::string set_shard(CiOptions& options, std::string_view text) {
  options.shard = parse_shard(text);
  if (!options.shard) {
    return "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `" + std::string(text) + "`";
  }
  return "";
}

// An empty path would be refused only when the report is written, after the whole run: it is
// refused with the other mistakes of the command line instead.
std::string set_path(std::optional<std::string>& path, std::string_view option,
                     std::string_view text) {
  if (text.empty()) return std::string(option) + " takes a PATH, not an empty one";
  path = std::string(text);
  return "";
}

// Rows appear in the help in this order. The size must grow with a new row: too many rows do not
// compile, but too few would leave an empty row whose function is null.
constexpr std::array<OptionRow, 9> kOptions{{
    {"timeout", "SECONDS",
     "report a check that runs longer as timed out, kill the runner and run the rest again",
     set_timeout},
    {"repeat", "N", "run the selection N times and count the failed runs of each check",
     set_repeat},
    {"shuffle", "", "run the checks in random order, with a new seed each repetition",
     [](CiOptions& o, std::string_view) {
       o.shuffle = true;
       return std::string();
     }},
    {"shuffle-seed", "SEED", "shuffle, the first repetition with SEED, the next with SEED+1...",
     set_seed},
    {"junit", "PATH", "write the JUnit document to PATH (instead of $XML_OUTPUT_FILE)",
     [](CiOptions& o, std::string_view path) { return set_path(o.junit, "--junit", path); }},
    {"html", "PATH", "write an HTML report with a timeline of the checks to PATH",
     [](CiOptions& o, std::string_view path) { return set_path(o.html, "--html", path); }},
    {"trace", "PATH", "write the timeline of the checks to PATH as a Trace Event file",
     [](CiOptions& o, std::string_view path) { return set_path(o.trace, "--trace", path); }},
    {"shard", "INDEX/TOTAL", "run shard INDEX (from 0) of TOTAL, as the sharding variables do",
     set_shard},
    {"help", "", "print this text",
     [](CiOptions& o, std::string_view) {
       o.help = true;
       return std::string();
     }},
}};

// Matches the whole name, so a shortened option is unknown. The pointer stays valid because the
// table lives as long as the program.
const OptionRow* find_option(std::string_view name) {
  for (const OptionRow& row : kOptions) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace

// Drops the kind of number error: each caller words its own message.
std::optional<std::uint64_t> parse_count(std::string_view text) {
  const std::variant<std::uint64_t, NumberError> number = read_digits(text);
  if (const auto* value = std::get_if<std::uint64_t>(&number)) return *value;
  return std::nullopt;
}

std::optional<Shard> parse_shard(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto index = parse_count(text.substr(0, slash));
  const auto total = parse_count(text.substr(slash + 1));
  // "1/3" gives shard 1 of 3, and "3/3" is refused. Requiring index < total also rules out a total
  // of 0, by which pick_shard would divide.
  if (!index || !total || *index >= *total) return std::nullopt;
  return Shard{static_cast<std::size_t>(*index), static_cast<std::size_t>(*total)};
}

ParsedOptions parse_ci_options(std::span<const std::string> args) {
  CiOptions options;
  // Holds the names from the table, to refuse an option given twice.
  std::vector<std::string_view> seen;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--") {
      options.runner.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    // Rewritten before the lookup, so `-h` and `--help` count as the same option, and giving both
    // is a repeat.
    if (arg == "-h") arg = "--help";
    if (!arg.starts_with("--")) {
      return {std::nullopt, "unexpected `" + std::string(arg) +
                                "`: the runner and its arguments come after `--`"};
    }
    auto [name, value] = split_long_option(arg.substr(2));
    const OptionRow* row = find_option(name);
    if (row == nullptr) return {std::nullopt, "unknown option `--" + std::string(name) + "`"};
    for (const std::string_view earlier : seen) {
      if (earlier == row->name) {
        return {std::nullopt, "option `--" + std::string(name) + "` given more than once"};
      }
    }
    seen.push_back(row->name);
    if (row->value.empty() && value) {
      return {std::nullopt, "option `--" + std::string(name) + "` takes no value"};
    }
    // Only a missing value is fetched from the next argument; one that is present but empty goes
    // to the row's function, which decides whether to refuse it.
    if (!row->value.empty() && !value) {
      if (i + 1 == args.size()) {
        return {std::nullopt,
                "option `--" + std::string(name) + "` needs " + std::string(row->value)};
      }
      // Takes the next argument whatever it looks like, even one that begins with dashes;
      // advancing i keeps the loop from reading it again as an option.
      value = args[++i];
    }
    if (std::string error = row->apply(options, value.value_or("")); !error.empty()) {
      return {std::nullopt, std::move(error)};
    }
  }
  // run_ci takes the first element of `runner` without a test and relies on this check. Help is
  // exempt because run_ci prints the text and returns before it needs a runner.
  if (!options.help && options.runner.empty()) {
    return {std::nullopt, "no runner given: velk-ci [OPTIONS] -- RUNNER [RUNNER-ARGS...]"};
  }
  return {std::move(options), ""};
}

std::string ci_usage_text() {
  std::string text =
      "Usage: velk-ci [OPTIONS] -- RUNNER [RUNNER-ARGS...]\n"
      "\n"
      "Runs the checks of RUNNER (a runner executable of this project) that RUNNER-ARGS select,\n"
      "or this shard of them, each runner process over its JSON event stream; survives crashes\n"
      "and hangs, and writes a console report and a JUnit document.\n"
      "\n"
      "Options:\n";
  for (const OptionRow& row : kOptions) {
    std::string head = "    --" + std::string(row.name);
    if (!row.value.empty()) head += " " + std::string(row.value);
    // Help texts start at column 28. "    --timeout SECONDS" is 21 characters and gets 7 spaces; a
    // head of 28 or more would leave no gap, so its help goes on the next line, indented by 28.
    if (head.size() < 28)
      head.resize(28, ' ');
    else
      head += "\n" + std::string(28, ' ');
    text += head + std::string(row.help) + "\n";
  }
  text +=
      "\n"
      "Environment:\n"
      "    TEST_TOTAL_SHARDS, TEST_SHARD_INDEX    the shard (else GTEST_TOTAL_SHARDS and\n"
      "                                          GTEST_SHARD_INDEX); --shard wins\n"
      "    TEST_SHARD_STATUS_FILE                 touched when sharding is read\n"
      "    XML_OUTPUT_FILE                        where the JUnit document goes; --junit wins\n"
      "    TEST_PREMATURE_EXIT_FILE               created at the start, removed at a normal end\n"
      "    TEST_TIMEOUT                           seconds allowed: stop before, running checks\n"
      "                                          reported as timed out; without --timeout, a\n"
      "                                          quarter of it is each check's limit\n"
      "    TESTBRIDGE_TEST_ONLY                   keep the checks whose names contain one of its\n"
      "                                          comma-separated values, none of those after '-'\n"
      "    TESTBRIDGE_TEST_RUNNER_FAIL_FAST       1: no check starts after one did not pass\n"
      "    TEST_UNDECLARED_OUTPUTS_DIR            the HTML report and the trace go there unless\n"
      "                                          --html or --trace say where\n"
      "\n"
      "Exit status: 0 when every check passed (or was ignored), 1 when one did not or a runner\n"
      "ended as its results do not call for, 2 when the run could not be made or reported\n"
      "(command line, sharding, listing, report files, console). SIGTERM, SIGINT and SIGHUP\n"
      "kill the runner, write the reports and end velk-ci by the same signal.\n";
  return text;
}

}  // namespace velk::ci
