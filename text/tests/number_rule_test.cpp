/*
 * Checks how decimal text is read into an unsigned 64-bit number or refused with a `NumberError`.
 * One table serves both readers: `read_number` must match it as written, and `read_digits` must
 * match it except where the text starts with a plus sign. Further checks cover a caller's own
 * maximum and the exact wording of each error.
 */
#include "text/number_rule.h"

#include <velk/velk.h>

#include <cstdint>
#include <variant>

namespace velk {
namespace {

using NumberRead = std::variant<std::uint64_t, NumberError>;

// Holds either the number or the error, so comparing whole variants checks both which one came
// back and its value.
struct ReadCase {
  const char* name;
  const char* text;
  NumberRead expected;
};

// Texts and what read_number makes of them.
const ReadCase kCases[] = {
    {"digit", "4", std::uint64_t{4}},
    {"plus", "+4", std::uint64_t{4}},
    {"zero", "0", std::uint64_t{0}},
    {"zeros", "000", std::uint64_t{0}},
    {"leading_zeros", "007", std::uint64_t{7}},
    {"largest", "18446744073709551615", std::uint64_t{18446744073709551615u}},
    {"empty", "", NumberError::Empty},
    {"plus_alone", "+", NumberError::InvalidDigit},
    {"minus_alone", "-", NumberError::InvalidDigit},
    {"negative", "-1", NumberError::InvalidDigit},
    {"two_pluses", "++1", NumberError::InvalidDigit},
    {"leading_space", " 1", NumberError::InvalidDigit},
    {"trailing_space", "1 ", NumberError::InvalidDigit},
    {"letter", "1a", NumberError::InvalidDigit},
    {"full_width_digit", "１", NumberError::InvalidDigit},  // no ASCII digit
    {"one_past_largest", "18446744073709551616", NumberError::TooLarge},
    {"far_too_large", "99999999999999999999999", NumberError::TooLarge},
    // Read left to right: the overflow comes before the bad character.
    {"overflow_then_letter", "99999999999999999999x", NumberError::TooLarge},
    {"letter_then_overflow", "x99999999999999999999", NumberError::InvalidDigit},
};

VELK_CHECK_CASES("cli::number_rule::read_number", kCases,
                 [](const ReadCase& c) { assert_true(read_number(c.text) == c.expected); });

// Digits alone read the same, but refuse a sign.
VELK_CHECK_CASES("cli::number_rule::read_digits", kCases, [](const ReadCase& c) {
  // Of the texts that start with a plus, only "+4" changes its result here, from 4 to
  // InvalidDigit; "+" and "++1" are refused by both readers. For the empty text, index 0 is the
  // terminating null, so Empty still stands.
  const NumberRead expected = c.text[0] == '+' ? NumberError::InvalidDigit : c.expected;
  assert_true(read_digits(c.text) == expected);
});

// A value that fits 64 bits easily is still TooLarge once it is one past the given maximum.
VELK_CHECK("cli::number_rule::read_digits_honours_a_maximum") {
  assert_true(read_digits("1000001", 1000000) == NumberRead(NumberError::TooLarge));
}

// The maximum is inclusive: 255 is read and 256 is refused.
VELK_CHECK("cli::number_rule::read_number_honours_a_smaller_maximum") {
  assert_true(read_number("255", 255) == NumberRead(255u));
  assert_true(read_number("256", 255) == NumberRead(NumberError::TooLarge));
}

VELK_CHECK("cli::number_rule::reason_texts") {
  expect_eq(number_error_reason(NumberError::Empty), "cannot parse integer from empty string");
  expect_eq(number_error_reason(NumberError::InvalidDigit), "invalid digit found in string");
  expect_eq(number_error_reason(NumberError::TooLarge), "number too large to fit in target type");
}

}  // namespace
}  // namespace velk
