#pragma once

#include <chrono>
#include <string>

namespace velk {

// The shortest decimal that reads back to the same double, always in plain notation: no
// exponent, no trailing ".0" for integral values, a leading "0." below one
// (2 -> "2", 4.12e-4 -> "0.000412", 1e21 -> "1000000000000000000000"). Machine-readable
// reports print every float this way. Infinities and NaN have no plain form and come out as
// "inf", "-inf" and "nan".
std::string shortest_decimal(double value);

// A duration as seconds: whole seconds plus the remaining nanoseconds divided by 1e9, so that
// long durations keep their nanosecond digits as far as a double can hold them.
double duration_seconds(std::chrono::nanoseconds duration);

// `shortest_decimal(duration_seconds(duration))`.
std::string shortest_seconds(std::chrono::nanoseconds duration);

}  // namespace velk
