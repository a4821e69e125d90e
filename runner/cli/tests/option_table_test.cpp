/*
 * Pins the option table to a hand-written copy and checks the lookups that work on it. The
 * expected rows are compared with the table by position, so the order of the rows matters as much
 * as their content. The later checks walk the table itself: spellings must be unique, and a lookup
 * must return the very row it was asked for.
 */
#include "runner/cli/option_table.h"

#include <velk/velk.h>

#include <set>
#include <string>
#include <vector>

namespace velk {
namespace {

using enum OptionKind;

// A short name of '\0' or an empty long name means that the option has no such spelling, as in the
// row with 'Z' and "". The row check does not compare `name` with the table.
struct ExpectedRow {
  const char* name;
  char short_name;
  const char* long_name;
  OptionKind kind;
  bool unstable;
};

// The table as the command line promises it, row by row.
constexpr ExpectedRow kExpected[] = {
    {"include_ignored", '\0', "include-ignored", Flag, false},
    {"ignored", '\0', "ignored", Flag, false},
    {"force_run_in_process", '\0', "force-run-in-process", Flag, true},
    {"exclude_should_panic", '\0', "exclude-should-panic", Flag, true},
    {"test", '\0', "test", Flag, false},
    {"bench", '\0', "bench", Flag, false},
    {"list", '\0', "list", Flag, false},
    {"fail_fast", '\0', "fail-fast", Flag, true},
    {"help", 'h', "help", Flag, false},
    {"logfile", '\0', "logfile", Value, false},
    {"no_capture", '\0', "no-capture", Flag, false},
    {"test_threads", '\0', "test-threads", Value, false},
    {"skip", '\0', "skip", Repeatable, false},
    {"quiet", 'q', "quiet", Flag, false},
    {"exact", '\0', "exact", Flag, false},
    {"color", '\0', "color", Value, false},
    {"format", '\0', "format", Value, false},
    {"show_output", '\0', "show-output", Flag, false},
    {"unstable", 'Z', "", Value, false},
    {"report_time", '\0', "report-time", Flag, true},
    {"ensure_time", '\0', "ensure-time", Flag, true},
    {"shuffle", '\0', "shuffle", Flag, true},
    {"shuffle_seed", '\0', "shuffle-seed", Value, true},
    {"nocapture", '\0', "nocapture", Flag, false},
};

VELK_CHECK("cli::option_table::row_count") {
  // The row cases run over kExpected, so none of them would look at a further row at the table's
  // end.
  assert_eq(option_table().size(), std::size(kExpected));
}

VELK_CHECK_CASES("cli::option_table::row", kExpected, [](const ExpectedRow& expected) {
  const auto table = option_table();
  // The position comes from the element's address, so the case must arrive as a reference into
  // kExpected itself, not to a copy. The "help" row, for example, gives 8.
  const auto i = static_cast<std::size_t>(&expected - kExpected);
  // Must hold before table[i] is read.
  assert_lt(i, table.size());
  const OptionSpec& spec = table[i];
  // An id's numeric value is its row's index, so enumerators and rows have to be reordered
  // together.
  expect_eq(static_cast<std::size_t>(spec.id), i);
  expect_eq(spec.short_name, expected.short_name);
  expect_eq(spec.long_name, expected.long_name);
  expect_eq(spec.kind, expected.kind);
  expect_eq(spec.unstable, expected.unstable);
  // Only options that take a value show a hint, and every one of them does.
  expect_eq(spec.value_hint.empty(), spec.kind == Flag);
  expect_eq(spec.help.empty(), false);
  // The last row, nocapture at index 23, is the one hidden option, so a new option has to go
  // before it.
  expect_eq(spec.hidden, i == table.size() - 1);
});

VELK_CHECK("cli::option_table::no_option_is_spelled_twice") {
  std::set<std::string> spellings;
  for (const OptionSpec& spec : option_table()) {
    if (!spec.long_name.empty()) {
      // The dashes are part of the key, so long and short spellings can share one set; insert
      // reports false in `second` when the spelling is already there.
      expect_true(spellings.insert("--" + std::string(spec.long_name)).second, spec.long_name);
      // A one-byte long name would be read as a short option and could never be reached.
      expect_gt(spec.long_name.size(), 1u);
    }
    if (spec.short_name != '\0') {
      expect_true(spellings.insert(std::string("-") + spec.short_name).second,
                  std::string(1, spec.short_name));
    }
    expect_true(!(spec.long_name.empty() && spec.short_name == '\0'), "an option without a name");
  }
}

VELK_CHECK("cli::option_table::lookups_find_every_row_by_its_own_spelling_only") {
  for (const OptionSpec& spec : option_table()) {
    if (!spec.long_name.empty()) {
      // Addresses are compared: the lookup must point into the table, and option_table() must give
      // the same storage on each call.
      expect_eq(find_long_option(spec.long_name), &spec);
    }
    if (spec.short_name != '\0') {
      expect_eq(find_short_option(spec.short_name), &spec);
    }
  }
  // The empty text and U'\0' are the table's own marks for a missing name. A plain comparison
  // would find the Z row for the first and include-ignored for the second, so both must be
  // refused.
  expect_eq(find_long_option(""), nullptr);
  expect_eq(find_long_option("h"), nullptr);
  expect_eq(find_long_option("Z"), nullptr);
  expect_eq(find_long_option("Help"), nullptr);
  expect_eq(find_short_option(U'x'), nullptr);
  expect_eq(find_short_option(U'\0'), nullptr);
  expect_eq(find_short_option(U'H'), nullptr);
}

VELK_CHECK("cli::option_table::canonical_name_is_the_long_name_or_the_letter") {
  expect_eq(canonical_name(option_spec(OptionId::Quiet)), "quiet");
  expect_eq(canonical_name(option_spec(OptionId::Help)), "help");
  expect_eq(canonical_name(option_spec(OptionId::Unstable)), "Z");
}

}  // namespace
}  // namespace velk
