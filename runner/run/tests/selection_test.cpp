/*
 * Tests which registry entries select_checks picks for given run options, and in what order. A
 * three-entry registry (one plain, one ignored, one expected to abort) feeds a table of option
 * sets, and names() turns the returned indices back into names for comparison. A second test looks
 * at the ignore flag under different modes. The last runs the same options over declared records
 * and over a vector of equal entries, and requires equal indices and flags from both.
 */
#include "runner/run/selection.h"

#include <gtest/gtest.h>

#include "velk/detail/declared_check.h"

namespace velk {
namespace {

// The order matters: selections are expected in it, and one test reads position 1 as the ignored
// entry.
std::vector<CheckEntry> registry() {
  std::vector<CheckEntry> entries;
  entries.push_back(check("tests::patch_grid_uses_valid_convolution_extent", [] {}));
  entries.push_back(check("tests::other", [] {}).ignored("slow"));
  entries.push_back(check("tests::aborts", [] {}).should_abort());
  return entries;
}

// `registry` must be the one the selection was made from, since each index is used on it
// unchecked.
std::vector<std::string> names(const std::vector<SelectedEntry>& entries,
                               const std::vector<CheckEntry>& registry) {
  std::vector<std::string> out;
  for (const SelectedEntry& selected : entries) {
    out.emplace_back(registry[selected.index].descriptor.name);
  }
  return out;
}

struct SelectionCase {
  const char* what;
  RunOptions options;
  std::vector<std::string> selected;
};

TEST(SelectChecks, AppliesFiltersSkipsExclusionAndIgnoredModeInOrder) {
  const std::string grid = "tests::patch_grid_uses_valid_convolution_extent";
  const std::vector<CheckEntry> entries = registry();
  // Expected names stand in registry order, not filter order: the exact filters "tests::aborts",
  // "zzz", grid, "tests::" give grid first, then "tests::aborts", while "zzz" and the bare prefix
  // equal no whole name.
  const SelectionCase cases[] = {
      {"no filter keeps all", {}, {grid, "tests::other", "tests::aborts"}},
      {"substring", {.filters = {"grid"}}, {grid}},
      {"exact needs the whole name", {.filters = {"grid"}, .exact = true}, {}},
      {"exact whole name", {.filters = {grid}, .exact = true}, {grid}},
      {"exact names in any order",
       {.filters = {"tests::aborts", "zzz", grid, "tests::"}, .exact = true},
       {grid, "tests::aborts"}},
      {"empty filter matches all", {.filters = {""}}, {grid, "tests::other", "tests::aborts"}},
      {"any filter", {.filters = {"other", "abort"}}, {"tests::other", "tests::aborts"}},
      {"skip wins over filter", {.filters = {"grid"}, .skip = {"patch"}}, {}},
      {"exact skip", {.exact = true, .skip = {"tests::other"}}, {grid, "tests::aborts"}},
      {"exclude expected aborts", {.exclude_expected_abort = true}, {grid, "tests::other"}},
      {"only ignored", {.ignored_mode = IgnoredMode::Only}, {"tests::other"}},
      {"nothing", {.filters = {"zzz"}}, {}},
  };
  for (const SelectionCase& c : cases) {
    EXPECT_EQ(names(select_checks(c.options, entries), entries), c.selected) << c.what;
  }
}

TEST(SelectChecks, IncludeAndOnlyClearTheIgnoreFlag) {
  const std::vector<CheckEntry> entries = registry();
  for (const IgnoredMode mode : {IgnoredMode::Include, IgnoredMode::Only}) {
    for (const SelectedEntry& selected : select_checks({.ignored_mode = mode}, entries)) {
      EXPECT_FALSE(selected.ignore) << entries[selected.index].descriptor.name;
    }
  }
  // By default the ignored entry, at index 1, is still selected but keeps its flag.
  EXPECT_TRUE(select_checks({}, entries)[1].ignore);
}

// Declared records in name order: exact names are looked up rather than matched against every
// entry, and select what matching would.
TEST(SelectChecks, ExactNamesInADeclaredRegistrySelectWhatMatchingWould) {
  std::vector<DeclaredCheck> records;
  // These names must stay sorted, or the in_name_order() assertion on `declared` fails.
  for (const std::string_view name : {"a::one", "a::two", "b::aborts", "b::ignored", "c::last"}) {
    DeclaredCheck record{.name = name};
    if (name == "b::aborts") record.flags = DeclaredCheck::kShouldAbort;
    if (name == "b::ignored") record.flags = DeclaredCheck::kIgnore;
    records.push_back(record);
  }
  // The span points into `records`, so every record must be added before this line; later growth
  // could move them.
  const RegistryView declared{std::span<const DeclaredCheck>(records)};
  std::vector<CheckEntry> entries;
  for (const DeclaredCheck& record : records) {
    CheckEntry entry;
    entry.descriptor.name = record.name;
    entry.descriptor.ignore = record.ignore();
    if (record.abort_expected())
      entry.descriptor.should_abort.kind = AbortExpectation::Kind::Expected;
    entries.push_back(entry);
  }
  const RegistryView matched(entries);
  ASSERT_TRUE(declared.in_name_order());
  // These names are sorted too, but this view must not report it: if both views were searched the
  // same way, equal results would prove little.
  ASSERT_FALSE(matched.in_name_order());
  // Each case needs at least one filter, because the failure messages call filters.front().
  const RunOptions cases[] = {
      {.filters = {"c::last", "a::one", "zzz", "a::one", "a::"}, .exact = true},
      {.filters = {"a::two", "b::aborts"}, .exact = true, .exclude_expected_abort = true},
      {.filters = {"b::ignored", "a::one"}, .exact = true, .ignored_mode = IgnoredMode::Only},
      {.filters = {"b::ignored", "a::one", ""}, .exact = true, .skip = {"a::one"}},
      {.filters = {"before::all", "z::after"}, .exact = true},
  };
  for (const RunOptions& options : cases) {
    const std::vector<SelectedEntry> looked_up = select_checks(options, declared);
    const std::vector<SelectedEntry> scanned = select_checks(options, matched);
    // This has to be an ASSERT: the loop indexes `scanned` by the size of `looked_up`.
    ASSERT_EQ(looked_up.size(), scanned.size()) << options.filters.front();
    for (std::size_t i = 0; i < looked_up.size(); ++i) {
      EXPECT_EQ(looked_up[i].index, scanned[i].index) << options.filters.front();
      EXPECT_EQ(looked_up[i].ignore, scanned[i].ignore) << options.filters.front();
    }
  }
}

}  // namespace
}  // namespace velk
