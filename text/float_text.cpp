#include "text/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace velk {
namespace {

// Places the significant digits `digits` (no point) so that the first one has the decimal
// exponent `exponent`, i.e. value = d.ddd × 10^exponent.
std::string plain_from_scientific(std::string_view digits, int exponent) {
  while (digits.size() > 1 && digits.back() == '0') digits.remove_suffix(1);
  const long point = static_cast<long>(exponent) + 1;  // digits before the decimal point
  const long count = static_cast<long>(digits.size());
  std::string text;
  if (point <= 0) {
    text = "0.";
    text.append(static_cast<std::size_t>(-point), '0');
    text.append(digits);
  } else if (point >= count) {
    text.append(digits);
    text.append(static_cast<std::size_t>(point - count), '0');
  } else {
    text.append(digits.substr(0, static_cast<std::size_t>(point)));
    text += '.';
    text.append(digits.substr(static_cast<std::size_t>(point)));
  }
  return text;
}

}  // namespace

std::string shortest_decimal(double value) {
  // Scientific form without a precision gives the shortest round-trip digits in a shape that is
  // easy to take apart: "-d.ddde±xx".
  char buffer[64];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) return "nan";  // cannot happen: 64 bytes hold any double
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  if (!std::isfinite(value)) return std::string(text);

  std::string sign;
  if (text.front() == '-') {
    sign = "-";
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string_view mantissa = text.substr(0, e);
  std::string_view exponent_text = text.substr(e + 1);
  if (exponent_text.front() == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);

  std::string digits;
  for (const char c : mantissa) {
    if (c != '.') digits += c;
  }
  return sign + plain_from_scientific(digits, exponent);
}

double duration_seconds(std::chrono::nanoseconds duration) {
  const auto count = duration.count();
  return static_cast<double>(count / 1'000'000'000) +
         static_cast<double>(count % 1'000'000'000) / 1e9;
}

std::string shortest_seconds(std::chrono::nanoseconds duration) {
  return shortest_decimal(duration_seconds(duration));
}

}  // namespace velk
