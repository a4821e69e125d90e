#include "runner/registry/bencher.h"

#include <algorithm>
#include <numeric>

namespace velk {

BenchSamples Bencher::summary() const {
  if (samples_.empty()) return {};
  std::vector<double> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t mid = sorted.size() / 2;
  BenchSamples result;
  result.median = sorted.size() % 2 == 1 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
  result.deviation = sorted.back() - sorted.front();
  result.sum = std::accumulate(sorted.begin(), sorted.end(), 0.0);
  if (bytes_ != 0 && result.median > 0) {
    // Bytes per nanosecond is gigabytes per second; reports show megabytes.
    result.mb_per_second =
        static_cast<std::uint64_t>(static_cast<double>(bytes_) * 1000.0 / result.median);
  }
  return result;
}

}  // namespace velk
