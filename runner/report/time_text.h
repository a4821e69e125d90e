#pragma once

#include <chrono>
#include <string>

namespace velk {

// A duration in seconds with exactly `decimals` digits after the point, rounded to nearest
// ("0.003", "61.250", "0.00").
std::string fixed_seconds(std::chrono::nanoseconds duration, int decimals);

}  // namespace velk
