/*
 * Turns a nanosecond count into decimal seconds.
 */
#include "runner/report/time_text.h"

#include <cstdio>

namespace velk {

std::string fixed_seconds(std::chrono::nanoseconds duration, int decimals) {
  // Whole seconds and remainder are converted apart: 61250 ms becomes 61 + 0.25.
  const double seconds = static_cast<double>(duration.count() / 1'000'000'000) +
                         static_cast<double>(duration.count() % 1'000'000'000) / 1e9;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, seconds);
  return text;
}

}  // namespace velk
