#pragma once

#include <cstdint>

namespace velk {

// What a measured benchmark yields: nanoseconds per iteration over its samples.
struct BenchSamples {
  double median = 0;                // median of the samples
  double deviation = 0;             // maximum minus minimum
  double sum = 0;                   // sum of the samples
  std::uint64_t mb_per_second = 0;  // throughput, 0 when none was measured

  friend bool operator==(const BenchSamples&, const BenchSamples&) = default;
};

}  // namespace velk
