#include "ci/options/test_filter.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

struct FilterCase {
  const char* filter;
  std::vector<std::string> kept;  // of the names below
};

const std::vector<std::string> kNames = {"parse::dates::leap", "parse::dates::plain",
                                         "parse::times", "format::dates"};

TEST(TestFilter, KeepsWhatASelectingValueMatchesAndNoExcludingOne) {
  const FilterCase cases[] = {
      {"", kNames},
      {"parse::dates", {"parse::dates::leap", "parse::dates::plain"}},
      {"parse::dates::leap", {"parse::dates::leap"}},
      {"times,format", {"parse::times", "format::dates"}},
      {"dates,-leap", {"parse::dates::plain", "format::dates"}},
      {"-parse", {"format::dates"}},
      {"-parse,-format", {}},
      {",,times,", {"parse::times"}},
      {"-", kNames},
      {"nothing", {}},
  };
  for (const FilterCase& c : cases) {
    const TestFilter filter = parse_test_filter(c.filter);
    std::vector<std::string> kept;
    for (const std::string& name : kNames) {
      if (filter.keeps(name)) kept.push_back(name);
    }
    EXPECT_EQ(kept, c.kept) << c.filter;
  }
}

}  // namespace
}  // namespace velk::ci
