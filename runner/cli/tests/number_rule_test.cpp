/*
 * Checks the two number readers against one shared table of texts and expected results. The table
 * is run twice: through read_number as it stands, and through read_digits, where an entry with a
 * leading plus is expected to be refused instead. Smaller maximums and the reason texts are
 * checked apart from the table.
 */
#include "runner/cli/number_rule.h"

#include <gtest/gtest.h>

#include <variant>

namespace velk {
namespace {

struct ReadCase {
  const char* text;
  // The held alternative is part of the comparison, so a number never equals an error.
  std::variant<std::uint64_t, NumberError> expected;
};

// Texts and what read_number makes of them.
const ReadCase kCases[] = {
    {"4", std::uint64_t{4}},
    {"+4", std::uint64_t{4}},
    {"0", std::uint64_t{0}},
    {"000", std::uint64_t{0}},
    {"007", std::uint64_t{7}},
    {"18446744073709551615", std::uint64_t{18446744073709551615u}},
    {"", NumberError::Empty},
    {"+", NumberError::InvalidDigit},
    {"-", NumberError::InvalidDigit},
    {"-1", NumberError::InvalidDigit},
    {"++1", NumberError::InvalidDigit},
    {" 1", NumberError::InvalidDigit},
    {"1 ", NumberError::InvalidDigit},
    {"1a", NumberError::InvalidDigit},
    {"１", NumberError::InvalidDigit},  // a full-width digit is no ASCII digit
    {"18446744073709551616", NumberError::TooLarge},
    {"99999999999999999999999", NumberError::TooLarge},
    // Read left to right: the overflow comes before the bad character.
    {"99999999999999999999x", NumberError::TooLarge},
    {"x99999999999999999999", NumberError::InvalidDigit},
};

TEST(NumberRuleTest, ReadsDigitsWithOptionalPlusAndReportsTheFirstProblem) {
  for (const ReadCase& c : kCases) {
    EXPECT_EQ(read_number(c.text), c.expected) << "text: \"" << c.text << "\"";
  }
}

TEST(NumberRuleTest, DigitsAloneReadTheSameButRefuseASign) {
  for (const ReadCase& c : kCases) {
    // For the empty text, c.text[0] is the terminating zero, so that row keeps its own error,
    // Empty. "+4" changes from 4 to InvalidDigit here, while "+" and "++1" expect InvalidDigit
    // from both readers.
    const std::variant<std::uint64_t, NumberError> expected =
        c.text[0] == '+' ? NumberError::InvalidDigit : c.expected;
    EXPECT_EQ(read_digits(c.text), expected) << "text: \"" << c.text << "\"";
  }
  // One above the maximum given as second argument; the number would fit in 64 bits.
  EXPECT_EQ(read_digits("1000001", 1000000),
            (std::variant<std::uint64_t, NumberError>(NumberError::TooLarge)));
}

TEST(NumberRuleTest, HonoursASmallerMaximum) {
  // The maximum is inclusive: 255 is read, 256 is the first number refused.
  EXPECT_EQ(read_number("255", 255), (std::variant<std::uint64_t, NumberError>(255u)));
  EXPECT_EQ(read_number("256", 255),
            (std::variant<std::uint64_t, NumberError>(NumberError::TooLarge)));
}

TEST(NumberRuleTest, ReasonTexts) {
  EXPECT_EQ(number_error_reason(NumberError::Empty), "cannot parse integer from empty string");
  EXPECT_EQ(number_error_reason(NumberError::InvalidDigit), "invalid digit found in string");
  EXPECT_EQ(number_error_reason(NumberError::TooLarge), "number too large to fit in target type");
}

}  // namespace
}  // namespace velk
