/*
 * Reads the steady clock and condenses the recorded samples into a median, a spread and a
 * throughput, sorting a copy so that the samples keep their order.
 */
#include "velk/bencher.h"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace velk {

std::int64_t Bencher::now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

BenchSamples Bencher::summary() const {
  if (count_ == 0) return {};
  double sorted[kSamples];
  std::copy(samples_, samples_ + count_, sorted);
  const std::size_t size = static_cast<std::size_t>(count_);
  std::sort(sorted, sorted + size);
  const std::size_t mid = size / 2;
  BenchSamples result;
  // Samples 4, 1, 3, 2 give (2 + 3) / 2 = 2.5.
  result.median = size % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  // The full range, not a standard deviation.
  result.deviation = sorted[size - 1] - sorted[0];
  result.sum = std::accumulate(sorted, sorted + size, 0.0);
  // 1000 bytes at a median of 500 ns give 2000.
  if (bytes_ != 0 && result.median > 0) {
    // Bytes per nanosecond is gigabytes per second; reports show megabytes.
    result.mb_per_second =
        static_cast<std::uint64_t>(static_cast<double>(bytes_) * 1000.0 / result.median);
  }
  return result;
}

}  // namespace velk
