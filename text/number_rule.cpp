/*
 * Turns decimal text into an unsigned number or the reason it is none; read_number handles the
 * sign and leaves the digits to read_digits.
 */
#include "text/number_rule.h"

namespace velk {

std::string_view number_error_reason(NumberError error) {
  switch (error) {
    case NumberError::Empty:
      return "cannot parse integer from empty string";
    case NumberError::InvalidDigit:
      return "invalid digit found in string";
    case NumberError::TooLarge:
      return "number too large to fit in target type";
  }
  // Reached only by a value that is none of the enumerators.
  return {};
}

std::variant<std::uint64_t, NumberError> read_number(std::string_view text, std::uint64_t max) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // A lone "+" has no digit at all, which reads as a bad digit rather than as an empty text.
    if (text.empty()) return NumberError::InvalidDigit;
  }
  // Only one sign is removed, so the second "+" of "++5" is reported as an invalid digit.
  return read_digits(text, max);
}

std::variant<std::uint64_t, NumberError> read_digits(std::string_view text, std::uint64_t max) {
  if (text.empty()) return NumberError::Empty;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return NumberError::InvalidDigit;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (max - digit) / 10) return NumberError::TooLarge;
    // Shifts the earlier digits up one place: "42" goes from 4 to 42.
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace velk
