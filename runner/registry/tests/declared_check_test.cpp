/*
 * Tests the compact record of a declaration against the whole entry made straight from it, and the
 * ordering of records by name. The first half declares constants that cover the modifiers, packs
 * each into a record and expects the same descriptor and body back. The second half feeds
 * order_by_name small lists in different orders and checks the sorted names and the duplicates
 * reported.
 */
#include "velk/detail/declared_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "velk/detail/declared_checks.h"

namespace velk {
namespace {

void body() {}
void measure(Bencher&) {}

// Entries as declarations make them: constants, with the positions the compiler records.
constexpr SourceLocation kHere = SourceLocation::current();
constexpr DeclaredEntry kPlain = detail::declare<&body>("m::plain", kHere);
constexpr DeclaredEntry kBenchmark = detail::declare<&measure>("m::bench", kHere);
constexpr DeclaredEntry kIgnored = detail::declare<&body>("m::ignored", kHere).ignored();
// An expected abort without a message is a single flag, so this still fits the compact form.
constexpr DeclaredEntry kAborts =
    detail::declare<&body>("m::aborts", kHere).should_abort().kind(CheckKind::Integration);
constexpr DeclaredEntry kFlags = detail::declare<&body>("m::flags", kHere)
                                     .compile_only()
                                     .expect_compile_error()
                                     .kind(CheckKind::DocExample);
// A message has no place in the compact fields, so this record must refer to the whole entry.
constexpr DeclaredEntry kIgnoredWhy = detail::declare<&body>("m::why", kHere).ignored("slow");
constexpr DeclaredEntry kAbortsWith =
    detail::declare<&body>("m::with", kHere).should_abort("overflow");
// Starts at column 5 and ends at column 12, while a compact record has one position for both ends.
constexpr DeclaredEntry kSpan = detail::declare<&body>("m::span", kHere).declared_at(3, 5, 3, 12);

struct RecordCase {
  const char* what;
  // Refers to one of the constants above, which outlive the record that may point to them.
  const DeclaredEntry& declared;
  DeclaredCheck record;
  bool whole;  // whether the record must refer to the whole entry
};

TEST(DeclaredCheck, GivesBackTheEntryAsDeclared) {
  const RecordCase cases[] = {
      {"plain", kPlain, detail::compact(kPlain), false},
      {"benchmark", kBenchmark, detail::compact(kBenchmark), false},
      {"ignored", kIgnored, detail::compact(kIgnored), false},
      {"expected abort", kAborts, detail::compact(kAborts), false},
      {"flags and kind", kFlags, detail::compact(kFlags), false},
      {"ignore message", kIgnoredWhy, detail::compact(kIgnoredWhy), true},
      {"abort message", kAbortsWith, detail::compact(kAbortsWith), true},
      {"explicit span", kSpan, detail::compact(kSpan), true},
  };
  for (const RecordCase& c : cases) {
    const DeclaredCheck& record = c.record;
    // Built from the declaration without going through the record, so it serves as the reference
    // for everything below.
    const CheckEntry whole = whole_entry(c.declared);
    EXPECT_EQ(record.has(DeclaredCheck::kWhole), c.whole) << c.what;
    const CheckEntry entry = record.entry();
    EXPECT_EQ(entry.descriptor, whole.descriptor) << c.what;
    EXPECT_EQ(record.descriptor(), whole.descriptor) << c.what;
    // Described over whatever the descriptor held before: another check, with a message.
    TestDescriptor reused = whole_entry(kAbortsWith).descriptor;
    // Together with the "overflow" abort message, these are values a compact record never sets;
    // any that describe() failed to clear would show in the comparison.
    reused.ignore_message = "slow";
    reused.name_fill = NameFill::RightFill;
    record.describe(reused);
    EXPECT_EQ(reused, whole.descriptor) << c.what;
    EXPECT_EQ(entry.body.run_check, whole.body.run_check) << c.what;
    EXPECT_EQ(entry.body.run_benchmark, whole.body.run_benchmark) << c.what;
    // The state is the declared function's address, so this tells bodies apart where the glue
    // functions above are the same.
    EXPECT_EQ(entry.body.state, whole.body.state) << c.what;
    EXPECT_EQ(record.is_benchmark(), whole.body.is_benchmark()) << c.what;
    EXPECT_EQ(record.ignore(), whole.descriptor.ignore) << c.what;
    EXPECT_EQ(record.abort_expected(), whole.descriptor.should_abort.expected()) << c.what;
  }
}

// What the runner makes of a declaration: every modifier lands in its descriptor field.
TEST(DeclaredCheck, WholeEntryCarriesEveryModifier) {
  // Filled in by hand, then changed step by step for the next declaration, so each step must also
  // clear what the previous one set.
  TestDescriptor expected;
  expected.name = "m::with";
  expected.source_path = kHere.file_name();
  expected.start_line = expected.end_line = kHere.line();
  expected.start_col = expected.end_col = kHere.column();
  expected.should_abort = {AbortExpectation::Kind::ExpectedWithMessage, "overflow"};
  EXPECT_EQ(whole_entry(kAbortsWith).descriptor, expected);

  expected.name = "m::why";
  expected.should_abort = {};
  expected.ignore = true;
  expected.ignore_message = "slow";
  EXPECT_EQ(whole_entry(kIgnoredWhy).descriptor, expected);

  expected.name = "m::flags";
  expected.ignore = false;
  expected.ignore_message.reset();
  expected.compile_only = true;
  expected.expect_compile_error = true;
  expected.kind = CheckKind::DocExample;
  EXPECT_EQ(whole_entry(kFlags).descriptor, expected);

  EXPECT_EQ(whole_entry(kSpan).descriptor.start_line, 3u);
  EXPECT_EQ(whole_entry(kSpan).descriptor.end_col, 12u);
  EXPECT_TRUE(whole_entry(kBenchmark).body.is_benchmark());
  EXPECT_FALSE(whole_entry(kPlain).body.is_benchmark());
}

// Sets nothing but the names, the only field that order_by_name compares.
std::vector<DeclaredCheck> records(const std::vector<std::string_view>& names) {
  std::vector<DeclaredCheck> out;
  for (const std::string_view name : names) out.push_back(DeclaredCheck{.name = name});
  return out;
}

std::vector<std::string_view> names_of(const std::vector<DeclaredCheck>& entries) {
  std::vector<std::string_view> out;
  for (const DeclaredCheck& entry : entries) out.push_back(entry.name);
  return out;
}

TEST(OrderByName, SortsInPlaceWhateverTheLinkerOrder) {
  // One list for each path: rising names return at once, falling ones are reversed, and "b", "c",
  // "a" needs the sort. The empty list and the single name have no neighbours to compare.
  const std::vector<std::vector<std::string_view>> orders = {
      {"a", "b", "c"}, {"c", "b", "a"}, {"b", "c", "a"}, {}, {"a"}};
  for (const auto& order : orders) {
    std::vector<DeclaredCheck> entries = records(order);
    EXPECT_TRUE(order_by_name(entries).empty());
    std::vector<std::string_view> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names_of(entries), sorted);
  }
}

TEST(OrderByName, ReportsEveryPairOfSameNames) {
  // The same five names already sorted, falling and mixed. Equal neighbours stop the early return
  // for strictly rising names, so each list reaches the search for duplicates, as a, b, b, c, c.
  for (const auto& order : std::vector<std::vector<std::string_view>>{
           {"a", "b", "b", "c", "c"}, {"c", "c", "b", "b", "a"}, {"c", "b", "a", "b", "c"}}) {
    std::vector<DeclaredCheck> entries = records(order);
    const std::vector<DuplicateDeclaration> duplicates = order_by_name(entries);
    // Fatal, because the lines below index the vector. Pairs are equal neighbours, here at 1 and 2
    // and at 3 and 4, and they point into `entries`, which must stay alive and in order.
    ASSERT_EQ(duplicates.size(), 2u);
    EXPECT_EQ(duplicates[0].first->name, "b");
    EXPECT_EQ(duplicates[0].second->name, "b");
    EXPECT_EQ(duplicates[1].first->name, "c");
  }
}

}  // namespace
}  // namespace velk
