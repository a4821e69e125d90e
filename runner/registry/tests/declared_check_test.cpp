#include "runner/registry/declared_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/registry/declared_checks.h"

namespace velk {
namespace {

void body() {}
void measure(Bencher&) {}

// Entries as declarations make them: constants, with the positions the compiler records.
constexpr SourceLocation kHere = SourceLocation::current();
constexpr CheckEntry kPlain = detail::declare<&body>("m::plain", kHere);
constexpr CheckEntry kBenchmark = detail::declare<&measure>("m::bench", kHere);
constexpr CheckEntry kIgnored = detail::declare<&body>("m::ignored", kHere).ignored();
constexpr CheckEntry kAborts =
    detail::declare<&body>("m::aborts", kHere).should_abort().kind(CheckKind::Integration);
constexpr CheckEntry kFlags = detail::declare<&body>("m::flags", kHere)
                                  .compile_only()
                                  .expect_compile_error()
                                  .kind(CheckKind::DocExample);
constexpr CheckEntry kIgnoredWhy = detail::declare<&body>("m::why", kHere).ignored("slow");
constexpr CheckEntry kAbortsWith =
    detail::declare<&body>("m::with", kHere).should_abort("overflow");
constexpr CheckEntry kSpan = detail::declare<&body>("m::span", kHere).declared_at(3, 5, 3, 12);

struct RecordCase {
  const char* what;
  const CheckEntry& entry;
  DeclaredCheck record;
  bool whole;  // whether the record must refer to the whole entry
};

TEST(DeclaredCheck, GivesBackTheEntryAsDeclared) {
  const RecordCase cases[] = {
      {"plain", kPlain, detail::compact<&body>(kPlain), false},
      {"benchmark", kBenchmark, detail::compact<&measure>(kBenchmark), false},
      {"ignored", kIgnored, detail::compact<&body>(kIgnored), false},
      {"expected abort", kAborts, detail::compact<&body>(kAborts), false},
      {"flags and kind", kFlags, detail::compact<&body>(kFlags), false},
      {"ignore message", kIgnoredWhy, detail::compact<&body>(kIgnoredWhy), true},
      {"abort message", kAbortsWith, detail::compact<&body>(kAbortsWith), true},
      {"explicit span", kSpan, detail::compact<&body>(kSpan), true},
  };
  for (const RecordCase& c : cases) {
    const DeclaredCheck& record = c.record;
    EXPECT_EQ(record.has(DeclaredCheck::kWhole), c.whole) << c.what;
    const CheckEntry entry = record.entry();
    EXPECT_EQ(entry.descriptor, c.entry.descriptor) << c.what;
    EXPECT_EQ(record.descriptor(), c.entry.descriptor) << c.what;
    // Described over whatever the descriptor held before: another check, with a message.
    TestDescriptor reused = kAbortsWith.descriptor;
    reused.ignore_message = "slow";
    reused.name_fill = NameFill::RightFill;
    record.describe(reused);
    EXPECT_EQ(reused, c.entry.descriptor) << c.what;
    EXPECT_EQ(entry.body.run_check, c.entry.body.run_check) << c.what;
    EXPECT_EQ(entry.body.run_benchmark, c.entry.body.run_benchmark) << c.what;
    EXPECT_EQ(record.is_benchmark(), c.entry.body.is_benchmark()) << c.what;
    EXPECT_EQ(record.ignore(), c.entry.descriptor.ignore) << c.what;
    EXPECT_EQ(record.abort_expected(), c.entry.descriptor.should_abort.expected()) << c.what;
  }
}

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
  for (const auto& order : std::vector<std::vector<std::string_view>>{
           {"a", "b", "b", "c", "c"}, {"c", "c", "b", "b", "a"}, {"c", "b", "a", "b", "c"}}) {
    std::vector<DeclaredCheck> entries = records(order);
    const std::vector<DuplicateDeclaration> duplicates = order_by_name(entries);
    ASSERT_EQ(duplicates.size(), 2u);
    EXPECT_EQ(duplicates[0].first->name, "b");
    EXPECT_EQ(duplicates[0].second->name, "b");
    EXPECT_EQ(duplicates[1].first->name, "c");
  }
}

}  // namespace
}  // namespace velk
