/*
 * Formats a benchmark's median, deviation and any non-zero throughput as one piece of text.
 */
#include "runner/report/bench_summary.h"

#include <cstdio>
#include <string_view>

namespace velk {
namespace {

// 1234567.5 -> "1,234,567.50"
std::string grouped(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string_view digits(text);
  std::string sign;
  // Taken off first, or the sign would count as a digit and -123 would become "-,123".
  if (!digits.empty() && digits.front() == '-') {
    sign = "-";
    digits.remove_prefix(1);
  }
  const std::size_t point = digits.find('.');
  const std::string_view whole = digits.substr(0, point);
  std::string out = sign;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // With "1234567", commas go before indexes 1 and 4, where 6 and 3 digits remain.
    if (i != 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  out.append(digits.substr(point));
  return out;
}

}  // namespace

std::string format_bench_summary(const BenchSamples& samples) {
  std::string median = grouped(samples.median);
  // Longer medians are kept whole.
  if (median.size() < 14) median.insert(0, 14 - median.size(), ' ');
  std::string text = median + " ns/iter (+/- " + grouped(samples.deviation) + ")";
  if (samples.mb_per_second != 0) text += " = " + std::to_string(samples.mb_per_second) + " MB/s";
  return text;
}

}  // namespace velk
