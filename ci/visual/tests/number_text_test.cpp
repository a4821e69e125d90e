#include "ci/visual/number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace velk::visual {
namespace {

TEST(NumberText, RoundsAndDropsTrailingZeros) {
  const std::vector<std::tuple<double, int, std::string>> cases = {
      {0, 1, "0"},
      {12.5, 1, "12.5"},
      {12.5, 0, "12"},
      {12.51, 1, "12.5"},
      {12.56, 1, "12.6"},
      {3.0, 3, "3"},
      {0.1004, 3, "0.1"},
      {1100, 1, "1100"},
      {-0.0, 2, "0"},
      {-0.001, 1, "0"},
      {-2.25, 1, "-2.2"},
      {123456789.1234, 3, "123456789.123"},
      {std::numeric_limits<double>::infinity(), 1, "0"},
      {std::numeric_limits<double>::quiet_NaN(), 1, "0"},
  };
  for (const auto& [value, decimals, expected] : cases) {
    EXPECT_EQ(rounded(value, decimals), expected) << value << " to " << decimals;
  }
}

TEST(NumberText, DurationsInTheUnitThatFits) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0, "0 \u00b5s"},          {0.0000004, "0 \u00b5s"}, {0.0000416, "42 \u00b5s"},
      {0.000999, "999 \u00b5s"}, {0.001, "1 ms"},          {0.00042, "420 \u00b5s"},
      {0.1503, "150.3 ms"},      {0.15, "150 ms"},         {1, "1.000 s"},
      {61.25, "61.250 s"},
  };
  for (const auto& [seconds, expected] : cases) EXPECT_EQ(duration_text(seconds), expected);
}

}  // namespace
}  // namespace velk::visual
