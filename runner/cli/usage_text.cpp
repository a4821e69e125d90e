/*
 * Builds the help text from the option table and fixed blocks of text. usage_text writes the
 * header, a row from option_row for each option that is not hidden, the closing text, and then the
 * attribute entries. option_row and attribute_entry both wrap their description through wrap_words
 * and indent its later lines to the column where the first one starts.
 */
#include "runner/cli/usage_text.h"

#include <algorithm>
#include <array>

#include "runner/cli/text_wrap.h"

namespace velk {
namespace {

constexpr std::size_t kDescriptionColumn = 24;
// With the column before it, a row's lines reach at most 24 + 54 = 78 bytes, unless a single word
// is longer.
constexpr std::size_t kDescriptionWidth = 54;
// The attribute entries are wrapped to stay within a common terminal width.
constexpr std::size_t kAttributeLineWidth = 80;

// Ends with the attribute heading and a blank line, so the entries can be appended directly.
constexpr std::string_view kClosingText =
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
    "\n";

struct AttributeEntry {
  std::string_view marker;
  std::string_view text;
};

// How checks are declared in this project: the registration calls of
// include/velk/check_registry.h.
constexpr std::array<AttributeEntry, 4> kAttributes{{
    {"velk::check(\"path::name\", function)",
     "Registers the function as a check to run; it takes no arguments."},
    {"velk::benchmark(\"path::name\", function)",
     "Registers the function as a benchmark; it takes one argument, a velk::Bencher&, "
     "through which it times its work."},
    {".should_abort()",
     "The check passes only if it aborts, by an assertion failure or an explicit velk::abort. "
     "With .should_abort(\"text\") the abort message must also contain the text."},
    {".ignored()",
     "The check is ignored in normal runs; running with --ignored or --include-ignored runs "
     "it. .ignored(\"reason\") also gives the reason."},
}};

// Decides whether a row without a short name leaves a gap where one would stand.
bool table_has_short_names() {
  const auto table = option_table();
  return std::any_of(table.begin(), table.end(),
                     [](const OptionSpec& spec) { return spec.short_name != '\0'; });
}

std::string attribute_entry(const AttributeEntry& entry) {
  std::string head = "    `";
  head.append(entry.marker);
  head.append("` - ");
  // The indent follows from the marker's length: ".ignored()" has 10 bytes, so the head takes 5 +
  // 10 + 4 = 19 and leaves 61 for the text.
  const std::size_t column = head.size();
  // The subtraction is unsigned, so a marker may have at most 71 bytes.
  const std::size_t width = kAttributeLineWidth - column;
  std::string text = head;
  bool first = true;
  for (const std::string& line : wrap_words(entry.text, width)) {
    if (!first) text.append("\n").append(column, ' ');
    text.append(line);
    first = false;
  }
  text.push_back('\n');
  return text;
}

}  // namespace

std::string option_row(const OptionSpec& spec) {
  std::string row(4, ' ');
  if (spec.short_name != '\0') {
    row.push_back('-');
    row.push_back(spec.short_name);
    // Without a long name the value hint follows the letter directly, so only a space is needed.
    row.append(spec.long_name.empty() ? " " : ", ");
  } else if (table_has_short_names()) {
    // As wide as "-h, ", so that long names start in the same column in every row.
    row.append(4, ' ');
  }
  if (!spec.long_name.empty()) {
    row.append("--").append(spec.long_name).push_back(' ');
  }
  if (spec.kind != OptionKind::Flag) row.append(spec.value_hint);

  // Names that leave room are padded, the others push the help to the next line. "--test " ends at
  // 8 + 7 = 15 and gets 9 spaces; "--include-ignored " ends at 8 + 18 = 26, so its help starts
  // below. A row of exactly 24 bytes also breaks, which keeps names and help from touching.
  if (row.size() < kDescriptionColumn) {
    row.resize(kDescriptionColumn, ' ');
  } else {
    row.append("\n").append(kDescriptionColumn, ' ');
  }
  bool first = true;
  for (const std::string& line : wrap_words(spec.help, kDescriptionWidth)) {
    if (!first) row.append("\n").append(kDescriptionColumn, ' ');
    row.append(line);
    first = false;
  }
  return row;
}

std::string usage_text(std::string_view program) {
  std::string text = "Usage: ";
  text.append(program).append(" [OPTIONS] [FILTERS...]\n\nOptions:\n");
  for (const OptionSpec& spec : option_table()) {
    // A hidden option stays in the table and can still be looked up; it just gets no row.
    if (spec.hidden) continue;
    text.append(option_row(spec)).push_back('\n');
  }
  // The last row has already ended its line, so this leaves two blank lines.
  text.append("\n\n");
  text.append(kClosingText);
  for (const AttributeEntry& entry : kAttributes) text.append(attribute_entry(entry));
  return text;
}

}  // namespace velk
