#include "runner/run/selection.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

std::vector<CheckEntry> registry() {
  std::vector<CheckEntry> entries;
  entries.push_back(check("tests::patch_grid_uses_valid_convolution_extent", [] {}));
  entries.push_back(check("tests::other", [] {}).ignored("slow"));
  entries.push_back(check("tests::aborts", [] {}).should_abort());
  return entries;
}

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
  EXPECT_TRUE(select_checks({}, entries)[1].ignore);
}

}  // namespace
}  // namespace velk
