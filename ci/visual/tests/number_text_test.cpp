/*
 * Checks two number formatters against tables of inputs and the exact text expected for them. Each
 * row names its case, and one lambda per table runs the formatter on a row and compares the
 * result. The first table covers rounding to a given number of decimals, the second the choice of
 * unit for a duration.
 */
#include "ci/visual/number_text.h"

#include <velk/velk.h>

#include <limits>
#include <string>

namespace velk::visual {
namespace {

// A tie goes to the even digit, so 12.5 without decimals is "12" and -2.25 with one is "-2.2".
// Infinity, NaN and negative values that round to zero must all print as a plain "0".
struct RoundedCase {
  const char* name;
  double value;
  int decimals;
  std::string expected;
};

// Rounded to the decimals asked, trailing zeros dropped.
const RoundedCase kRoundedCases[] = {
    {"zero", 0, 1, "0"},
    {"one_decimal", 12.5, 1, "12.5"},
    {"no_decimals_half_to_even", 12.5, 0, "12"},
    {"rounds_down", 12.51, 1, "12.5"},
    {"rounds_up", 12.56, 1, "12.6"},
    {"whole_number", 3.0, 3, "3"},
    {"trailing_zeros_after_rounding", 0.1004, 3, "0.1"},
    {"zeros_before_the_point_stay", 1100, 1, "1100"},
    {"negative_zero", -0.0, 2, "0"},
    {"negative_rounded_to_zero", -0.001, 1, "0"},
    {"negative_half_to_even", -2.25, 1, "-2.2"},
    {"large", 123456789.1234, 3, "123456789.123"},
    {"infinity", std::numeric_limits<double>::infinity(), 1, "0"},
    {"nan", std::numeric_limits<double>::quiet_NaN(), 1, "0"},
};

VELK_CHECK_CASES("ci::visual::number_text::rounds_and_drops_trailing_zeros", kRoundedCases,
                 [](const RoundedCase& c) { expect_eq(rounded(c.value, c.decimals), c.expected); });

// Microseconds are whole, so 41.6 of them print as "42" and 0.4 as "0". Milliseconds drop a zero
// decimal, while seconds keep three decimals even for exactly 1.
struct DurationCase {
  const char* name;
  double seconds;
  std::string expected;
};

// Durations in the unit that fits.
const DurationCase kDurationCases[] = {
    {"zero", 0, "0 \u00b5s"},
    {"under_a_microsecond", 0.0000004, "0 \u00b5s"},
    {"microseconds", 0.0000416, "42 \u00b5s"},
    {"just_under_a_millisecond", 0.000999, "999 \u00b5s"},
    {"one_millisecond", 0.001, "1 ms"},
    {"hundreds_of_microseconds", 0.00042, "420 \u00b5s"},
    {"milliseconds_with_a_decimal", 0.1503, "150.3 ms"},
    {"whole_milliseconds", 0.15, "150 ms"},
    {"one_second", 1, "1.000 s"},
    {"over_a_minute", 61.25, "61.250 s"},
};

VELK_CHECK_CASES("ci::visual::number_text::durations_in_the_unit_that_fits", kDurationCases,
                 [](const DurationCase& c) { expect_eq(duration_text(c.seconds), c.expected); });

}  // namespace
}  // namespace velk::visual
