#include "text/float_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace velk {
namespace {

struct FloatCase {
  double value;
  const char* text;
};

// Expected texts are Python's repr() of the same double, rewritten in plain notation.
const FloatCase kFloatCases[] = {
    {0.0, "0"},
    {2.0, "2"},
    {100.0, "100"},
    {1.5, "1.5"},
    {-0.25, "-0.25"},
    {0.000412, "0.000412"},
    {0.000123456, "0.000123456"},
    {2.5e-05, "0.000025"},
    {-1e-5, "-0.00001"},
    {1e-7, "0.0000001"},
    {0.1 + 0.2, "0.30000000000000004"},
    {1.0 / 3.0, "0.3333333333333333"},
    {123456.789, "123456.789"},
    {1e16, "10000000000000000"},
    {1e21, "1000000000000000000000"},
    {1e22, "10000000000000000000000"},
    {1e23, "100000000000000000000000"},
    {12345678901234567890.0, "12345678901234567000"},
    {9007199254740993.0, "9007199254740992"},
};

TEST(ShortestDecimal, MatchesTable) {
  for (const FloatCase& c : kFloatCases) {
    EXPECT_EQ(shortest_decimal(c.value), c.text) << c.text;
  }
}

TEST(ShortestDecimal, SmallestSubnormalHasAllLeadingZeros) {
  const std::string text = shortest_decimal(std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(text, "0." + std::string(323, '0') + "5");
}

// Plain notation must still read back exactly, over the whole range of exponents.
TEST(ShortestDecimal, RandomDoublesReadBackWithoutExponent) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = shortest_decimal(value);
    ASSERT_EQ(text.find_first_of("eE"), std::string::npos) << text;
    ASSERT_FALSE(text.ends_with(".0")) << text;
    double back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(error, std::errc()) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    ASSERT_EQ(back, value) << text;
  }
}

struct SecondsCase {
  std::int64_t nanoseconds;
  const char* text;
};

const SecondsCase kSecondsCases[] = {
    {0, "0"},
    {1, "0.000000001"},
    {412'000, "0.000412"},
    {123'456, "0.000123456"},
    {4'200'000, "0.0042"},
    {2'000'000'000, "2"},
    {1'000'000'001, "1.000000001"},
    {3'600'123'456'789, "3600.123456789"},
};

TEST(ShortestSeconds, WholeSecondsPlusNanoseconds) {
  for (const SecondsCase& c : kSecondsCases) {
    EXPECT_EQ(shortest_seconds(std::chrono::nanoseconds(c.nanoseconds)), c.text) << c.text;
  }
}

}  // namespace
}  // namespace velk
