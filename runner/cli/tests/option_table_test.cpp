#include "runner/cli/option_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace velk {
namespace {

using enum OptionKind;

struct ExpectedRow {
  char short_name;
  const char* long_name;
  OptionKind kind;
  bool unstable;
};

// The table as the command line promises it, row by row.
constexpr ExpectedRow kExpected[] = {
    {'\0', "include-ignored", Flag, false},
    {'\0', "ignored", Flag, false},
    {'\0', "force-run-in-process", Flag, true},
    {'\0', "exclude-should-panic", Flag, true},
    {'\0', "test", Flag, false},
    {'\0', "bench", Flag, false},
    {'\0', "list", Flag, false},
    {'\0', "fail-fast", Flag, true},
    {'h', "help", Flag, false},
    {'\0', "logfile", Value, false},
    {'\0', "no-capture", Flag, false},
    {'\0', "test-threads", Value, false},
    {'\0', "skip", Repeatable, false},
    {'q', "quiet", Flag, false},
    {'\0', "exact", Flag, false},
    {'\0', "color", Value, false},
    {'\0', "format", Value, false},
    {'\0', "show-output", Flag, false},
    {'Z', "", Value, false},
    {'\0', "report-time", Flag, true},
    {'\0', "ensure-time", Flag, true},
    {'\0', "shuffle", Flag, true},
    {'\0', "shuffle-seed", Value, true},
    {'\0', "nocapture", Flag, false},
};

TEST(OptionTableTest, RowsKindsAndOrder) {
  const auto table = option_table();
  ASSERT_EQ(table.size(), std::size(kExpected));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i + 1));
    const OptionSpec& spec = table[i];
    EXPECT_EQ(static_cast<std::size_t>(spec.id), i);
    EXPECT_EQ(spec.short_name, kExpected[i].short_name);
    EXPECT_EQ(spec.long_name, kExpected[i].long_name);
    EXPECT_EQ(spec.kind, kExpected[i].kind);
    EXPECT_EQ(spec.unstable, kExpected[i].unstable);
    // Only options that take a value show a hint, and every one of them does.
    EXPECT_EQ(spec.value_hint.empty(), spec.kind == Flag);
    EXPECT_FALSE(spec.help.empty());
    EXPECT_EQ(spec.hidden, i == table.size() - 1);
  }
}

TEST(OptionTableTest, NoOptionIsSpelledTwice) {
  std::set<std::string> spellings;
  for (const OptionSpec& spec : option_table()) {
    if (!spec.long_name.empty()) {
      EXPECT_TRUE(spellings.insert("--" + std::string(spec.long_name)).second) << spec.long_name;
      // A one-byte long name would be read as a short option and could never be reached.
      EXPECT_GT(spec.long_name.size(), 1u);
    }
    if (spec.short_name != '\0') {
      EXPECT_TRUE(spellings.insert(std::string("-") + spec.short_name).second) << spec.short_name;
    }
    EXPECT_FALSE(spec.long_name.empty() && spec.short_name == '\0');
  }
}

TEST(OptionTableTest, LookupsFindEveryRowByItsOwnSpellingOnly) {
  for (const OptionSpec& spec : option_table()) {
    if (!spec.long_name.empty()) {
      EXPECT_EQ(find_long_option(spec.long_name), &spec);
    }
    if (spec.short_name != '\0') {
      EXPECT_EQ(find_short_option(spec.short_name), &spec);
    }
  }
  EXPECT_EQ(find_long_option(""), nullptr);
  EXPECT_EQ(find_long_option("h"), nullptr);
  EXPECT_EQ(find_long_option("Z"), nullptr);
  EXPECT_EQ(find_long_option("Help"), nullptr);
  EXPECT_EQ(find_short_option(U'x'), nullptr);
  EXPECT_EQ(find_short_option(U'\0'), nullptr);
  EXPECT_EQ(find_short_option(U'H'), nullptr);
}

TEST(OptionTableTest, CanonicalNameIsTheLongNameOrTheLetter) {
  EXPECT_EQ(canonical_name(option_spec(OptionId::Quiet)), "quiet");
  EXPECT_EQ(canonical_name(option_spec(OptionId::Help)), "help");
  EXPECT_EQ(canonical_name(option_spec(OptionId::Unstable)), "Z");
}

}  // namespace
}  // namespace velk
