/*
 * Renders one number or text by the printf rules in two steps: the body and its sign or base
 * prefix are built first, then both are brought to the field width. They stay apart until then
 * because zero padding goes between them.
 */
#include "runner/term/print_format.h"

#include <charconv>

namespace velk {
namespace {

std::string digits_of(std::uint32_t magnitude, int base, bool upper) {
  // Enough for 32 bits in base 8, the longest case here with 11 digits. to_chars writes no
  // terminator, so the end comes from result.ptr.
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude, base);
  std::string digits(buffer, result.ptr);
  if (upper) {
    for (char& c : digits) {
      if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return digits;
}

std::string pad(const PrintFormat& format, std::string prefix, std::string body, bool zero_ok) {
  const std::size_t length = prefix.size() + body.size();
  if (length >= format.width) return prefix + body;
  const std::size_t fill = format.width - length;
  // Tested before the zero flag, so '-' wins when both are given. With '0' alone, -42 in width 6
  // becomes -00042.
  if (format.left) return prefix + body + std::string(fill, ' ');
  if (format.zero && zero_ok) return prefix + std::string(fill, '0') + body;
  return std::string(fill, ' ') + prefix + body;
}

}  // namespace

std::string format_number(const PrintFormat& format, std::int32_t value) {
  const bool is_signed = format.conversion == 'd';
  const bool negative = is_signed && value < 0;
  // Negating in unsigned arithmetic gives even -2147483648 its magnitude, 2147483648, which does
  // not fit a signed 32-bit int.
  const std::uint32_t magnitude =
      negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  const int base = format.conversion == 'o' ? 8 : is_signed ? 10 : 16;

  // A precision of 0 prints nothing for the value 0, as printf does.
  std::string body = format.precision == 0 && magnitude == 0
                         ? std::string()
                         : digits_of(magnitude, base, format.conversion == 'X');
  if (format.precision && body.size() < *format.precision) {
    body.insert(0, *format.precision - body.size(), '0');
  }

  std::string prefix;
  if (negative) {
    prefix = "-";
  } else if (is_signed && format.plus) {
    prefix = "+";
  } else if (is_signed && format.space) {
    prefix = " ";
  } else if (format.alternate && format.conversion == 'o') {
    // Looks at the body after the precision was applied: 8 becomes 010, zeros added by a precision
    // suffice, and the empty body of a 0 with precision 0 becomes 0.
    if (body.empty() || body.front() != '0') body.insert(0, 1, '0');
  } else if (format.alternate && magnitude != 0 && !is_signed) {
    prefix = format.conversion == 'X' ? "0X" : "0x";
  }
  // With a precision the '0' flag is ignored, as printf does for integers.
  return pad(format, std::move(prefix), std::move(body), !format.precision);
}

std::string format_text(const PrintFormat& format, std::string_view text) {
  if (format.precision && text.size() > *format.precision) text = text.substr(0, *format.precision);
  return pad(format, std::string(), std::string(text), false);
}

}  // namespace velk
