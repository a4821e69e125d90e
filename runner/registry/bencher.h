#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "runner/registry/bench_samples.h"

namespace velk {

// The handle a benchmark body times its work through. Run as a benchmark, `iter` measures the
// routine over many samples; run once as a check (a run without benchmarks), it calls it once.
class Bencher {
 public:
  explicit Bencher(bool measure) : measure_(measure) {}

  template <class Routine>
  void iter(Routine&& routine) {
    if (!measure_) {
      routine();
      return;
    }
    using Clock = std::chrono::steady_clock;
    std::uint64_t iterations = calibrate([&] { routine(); });
    samples_.clear();
    for (int sample = 0; sample < kSamples; ++sample) {
      const auto start = Clock::now();
      for (std::uint64_t i = 0; i < iterations; ++i) routine();
      const std::chrono::duration<double, std::nano> took = Clock::now() - start;
      samples_.push_back(took.count() / static_cast<double>(iterations));
    }
  }

  // Bytes processed per iteration, for the throughput figure.
  void set_bytes(std::uint64_t bytes) { bytes_ = bytes; }

  // The summary of the last `iter`; all zero when nothing was measured.
  BenchSamples summary() const;

 private:
  static constexpr int kSamples = 50;

  // Number of iterations that make one sample last about a millisecond.
  template <class Routine>
  static std::uint64_t calibrate(Routine&& routine) {
    using Clock = std::chrono::steady_clock;
    std::uint64_t iterations = 1;
    while (iterations < (std::uint64_t{1} << 30)) {
      const auto start = Clock::now();
      for (std::uint64_t i = 0; i < iterations; ++i) routine();
      if (Clock::now() - start >= std::chrono::microseconds(1000)) break;
      iterations *= 2;
    }
    return iterations;
  }

  bool measure_;
  std::uint64_t bytes_ = 0;
  std::vector<double> samples_;
};

}  // namespace velk
