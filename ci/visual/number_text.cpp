/*
 * Turns numbers into the short text the report is made of. `rounded` and the two smaller ranges of
 * `duration_text` go through `append_rounded`, which trims; seconds keep three fixed decimals.
 */
#include "ci/visual/number_text.h"

#include <charconv>
#include <cmath>

namespace velk::visual {

void append_rounded(std::string& out, double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // In fixed notation a value such as 1e300 needs over 300 characters, more than the buffer holds,
  // so it comes out as 0.
  if (error != std::errc{}) {
    out += '0';
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  // Without a point the zeros are part of the number: 100 at no decimals must stay "100".
  if (text.find('.') != std::string_view::npos) {
    while (text.back() == '0') text.remove_suffix(1);
    if (text.back() == '.') text.remove_suffix(1);
  }
  // -0.04 at one decimal becomes "-0.0" and is trimmed to "-0", hence the test after trimming.
  if (text == "-0") text = "0";
  out.append(text);
}

std::string rounded(double value, int decimals) {
  std::string out;
  append_rounded(out, value, decimals);
  return out;
}

std::string duration_text(double seconds) {
  std::string out;
  if (seconds < 0.001) {
    append_rounded(out, seconds * 1e6, 0);
    out += " \u00b5s";
  } else if (seconds < 1) {
    append_rounded(out, seconds * 1000, 1);
    out += " ms";
  } else {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 3);
    out.append(buffer, error == std::errc{} ? end : buffer);
    out += " s";
  }
  return out;
}

}  // namespace velk::visual
