/*
 * Checks that doubles and nanosecond counts become the shortest decimal text in plain notation,
 * with no exponent and no trailing ".0". Tables pin chosen values for `shortest_decimal` and
 * `shortest_seconds`, while a seeded random sample of bit patterns parses each text back and
 * demands the same double. The checks share no state, so their order does not matter.
 */
#include "text/float_text.h"

#include <velk/velk.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace velk {
namespace {

struct FloatCase {
  const char* name;
  double value;
  const char* text;
};

// Expected texts are Python's repr() of the same double, rewritten in plain notation.
const FloatCase kFloatCases[] = {
    {"zero", 0.0, "0"},
    {"two", 2.0, "2"},
    {"hundred", 100.0, "100"},
    {"one_and_a_half", 1.5, "1.5"},
    {"negative_quarter", -0.25, "-0.25"},
    {"small", 0.000412, "0.000412"},
    {"small_with_more_digits", 0.000123456, "0.000123456"},
    {"exponent_minus_five", 2.5e-05, "0.000025"},
    {"negative_exponent_minus_five", -1e-5, "-0.00001"},
    {"exponent_minus_seven", 1e-7, "0.0000001"},
    {"sum_of_tenths", 0.1 + 0.2, "0.30000000000000004"},
    {"one_third", 1.0 / 3.0, "0.3333333333333333"},
    {"fraction_and_whole", 123456.789, "123456.789"},
    {"ten_to_the_16", 1e16, "10000000000000000"},
    {"ten_to_the_21", 1e21, "1000000000000000000000"},
    {"ten_to_the_22", 1e22, "10000000000000000000000"},
    {"ten_to_the_23", 1e23, "100000000000000000000000"},
    {"twenty_digits", 12345678901234567890.0, "12345678901234567000"},
    {"past_exact_integers", 9007199254740993.0, "9007199254740992"},
};

VELK_CHECK_CASES("report::float_text::shortest_decimal", kFloatCases,
                 [](const FloatCase& c) { expect_eq(shortest_decimal(c.value), c.text); });

// The smallest positive double is 2^-1074, about 4.94e-324. One digit tells it from its
// neighbours, so the text is a 5 in the 324th decimal place, after 323 zeros.
VELK_CHECK("report::float_text::smallest_subnormal_has_all_leading_zeros") {
  const std::string text = shortest_decimal(std::numeric_limits<double>::denorm_min());
  expect_eq(text, "0." + std::string(323, '0') + "5");
}

// Plain notation must still read back exactly, over the whole range of exponents.
VELK_CHECK("report::float_text::random_doubles_read_back_without_exponent") {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double value;
    // Random bits rather than random values spread the samples over all exponents and both signs.
    std::memcpy(&value, &bits, sizeof value);
    // An exponent field of all ones means infinity or NaN, which have no digits to read back.
    if (!std::isfinite(value)) continue;
    const std::string text = shortest_decimal(value);
    // from_chars accepts an exponent by default, so reading back alone would not notice one.
    assert_eq(text.find_first_of("eE"), std::string::npos, text);
    assert_true(!text.ends_with(".0"), text);
    double back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    assert_eq(error, std::errc(), text);
    // from_chars stops at the first character it cannot use and still reports success, so only the
    // end pointer shows that the whole text was read.
    assert_eq(static_cast<const void*>(end), static_cast<const void*>(text.data() + text.size()),
              text);
    assert_eq(back, value, text);
  }
}

struct SecondsCase {
  const char* name;
  std::int64_t nanoseconds;
  const char* text;
};

// The count divided by 10^9, without trailing zeros: 4'200'000 ns is 0.004200000 s, written
// 0.0042.
const SecondsCase kSecondsCases[] = {
    {"zero", 0, "0"},
    {"one_nanosecond", 1, "0.000000001"},
    {"microseconds", 412'000, "0.000412"},
    {"nanoseconds", 123'456, "0.000123456"},
    {"milliseconds", 4'200'000, "0.0042"},
    {"whole_seconds", 2'000'000'000, "2"},
    {"second_and_a_nanosecond", 1'000'000'001, "1.000000001"},
    {"an_hour_and_a_fraction", 3'600'123'456'789, "3600.123456789"},
};

VELK_CHECK_CASES("report::float_text::shortest_seconds", kSecondsCases, [](const SecondsCase& c) {
  expect_eq(shortest_seconds(std::chrono::nanoseconds(c.nanoseconds)), c.text);
});

}  // namespace
}  // namespace velk
