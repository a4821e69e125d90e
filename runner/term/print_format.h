#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

// One printf-style conversion of a terminfo string: "%[[:]flags][width[.precision]][doxXs]".
struct PrintFormat {
  bool left = false;       // '-'
  bool plus = false;       // '+'
  bool space = false;      // ' '
  bool alternate = false;  // '#'
  bool zero = false;       // '0'
  std::size_t width = 0;
  std::optional<std::size_t> precision;
  char conversion = 'd';  // one of d o x X s
};

// The conversion applied to a number or a text, with the C printf rules for a 32-bit int
// ("o", "x" and "X" show the value as unsigned).
std::string format_number(const PrintFormat& format, std::int32_t value);
std::string format_text(const PrintFormat& format, std::string_view text);

}  // namespace velk
