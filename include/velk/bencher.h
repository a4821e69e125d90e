#pragma once

#include <cstdint>

#include "velk/detail/bench_samples.h"

namespace velk {

// The handle a benchmark body times its work through. Run as a benchmark, `iter` measures the
// routine over many samples; run once as a check (a run without benchmarks), it calls it once.
// Users reach it through <velk/velk.h>, so it holds its samples in place and reads the clock out
// of line rather than include <chrono> and <vector>; the timed loops stay inline around the
// routine, so that a call through a pointer never adds to what is measured.
class Bencher {
 public:
  explicit Bencher(bool measure) : measure_(measure) {}

  template <class Routine>
  void iter(Routine&& routine) {
    if (!measure_) {
      routine();
      return;
    }
    std::uint64_t iterations = calibrate(routine);
    count_ = 0;
    for (int sample = 0; sample < kSamples; ++sample) {
      const std::int64_t start = now_ns();
      for (std::uint64_t i = 0; i < iterations; ++i) routine();
      const double took = static_cast<double>(now_ns() - start);
      samples_[count_++] = took / static_cast<double>(iterations);
    }
  }

  // Bytes processed per iteration, for the throughput figure.
  void set_bytes(std::uint64_t bytes) { bytes_ = bytes; }

  // The summary of the last `iter`; all zero when nothing was measured.
  BenchSamples summary() const;

 private:
  static constexpr int kSamples = 50;

  // The steady clock, in nanoseconds.
  static std::int64_t now_ns();

  // Number of iterations that make one sample last about a millisecond.
  template <class Routine>
  static std::uint64_t calibrate(Routine& routine) {
    std::uint64_t iterations = 1;
    while (iterations < (std::uint64_t{1} << 30)) {
      const std::int64_t start = now_ns();
      for (std::uint64_t i = 0; i < iterations; ++i) routine();
      if (now_ns() - start >= 1'000'000) break;
      iterations *= 2;
    }
    return iterations;
  }

  bool measure_;
  int count_ = 0;
  std::uint64_t bytes_ = 0;
  double samples_[kSamples] = {};
};

}  // namespace velk
