#pragma once

#include <string>

namespace velk::visual {

// Appends `value` rounded to `decimals` places, without trailing zeros or a trailing point
// (12.50 -> "12.5", 3.0 -> "3", -0.0 -> "0"). Coordinates and times are written this way:
// thousands of them make up most of a large report, and every byte saved counts there.
void append_rounded(std::string& out, double value, int decimals);

std::string rounded(double value, int decimals);

// A duration for people: microseconds below a millisecond ("42 µs"), milliseconds below a
// second ("1.5 ms", "153.2 ms"), seconds above ("1.250 s").
std::string duration_text(double seconds);

}  // namespace velk::visual
