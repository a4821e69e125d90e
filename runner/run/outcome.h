#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runner/faults/late_faults.h"
#include "velk/detail/bench_samples.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

struct TestOutcome {
  enum class Kind { Ok, Failure, FailureWithMessage, Ignored, Bench, TimeLimitExceeded };
  Kind kind = Kind::Ok;
  std::string message;  // FailureWithMessage; Ignored at run time (velk::skip): the reason
  BenchSamples bench;   // Bench only

  static TestOutcome ok() { return {Kind::Ok, {}, {}}; }
  static TestOutcome failure() { return {Kind::Failure, {}, {}}; }
  static TestOutcome failure_with_message(std::string m) {
    return {Kind::FailureWithMessage, std::move(m), {}};
  }
  static TestOutcome ignored() { return {Kind::Ignored, {}, {}}; }
  static TestOutcome skipped(std::string reason) { return {Kind::Ignored, std::move(reason), {}}; }
  static TestOutcome time_limit_exceeded() { return {Kind::TimeLimitExceeded, {}, {}}; }
  static TestOutcome measured(BenchSamples s) { return {Kind::Bench, {}, s}; }

  bool is_failure() const {
    return kind == Kind::Failure || kind == Kind::FailureWithMessage ||
           kind == Kind::TimeLimitExceeded;
  }
  friend bool operator==(const TestOutcome&, const TestOutcome&) = default;
};

// What a finished check hands to the controlling thread.
struct CheckResult {
  std::size_t id = 0;  // position in the selected list
  TestDescriptor descriptor;
  TestOutcome outcome;
  std::optional<std::chrono::nanoseconds> exec_time;  // only when the run measures times
  std::string output;                                 // captured bytes, possibly empty
};

// A check with its captured output, as the end-of-run sections list it.
struct CapturedOutput {
  TestDescriptor descriptor;
  std::string output;  // exactly as captured
  std::size_t id = 0;  // the result's id, so that a report can find the output of a result again
  // A failure's message, which the console sections show after the output as "note: {message}".
  std::optional<std::string> note = std::nullopt;
};

struct BenchMetric {
  double median = 0;
  double spread = 0;
};

// The totals of one run, owned by the controlling thread.
struct RunCounters {
  std::size_t total = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t filtered_out = 0;
  std::size_t measured = 0;
  std::optional<std::chrono::nanoseconds> elapsed;
  std::map<std::string, BenchMetric> metrics;
  // One entry per result of each kind, in the order the results came (count_result): what the
  // end-of-run sections list, and where a report written at the end finds a result's output by
  // its id. Passes are kept only when the report shows their output.
  std::vector<CapturedOutput> failures;
  std::vector<CapturedOutput> successes;
  std::vector<CapturedOutput> time_failures;
  std::vector<CapturedOutput> ignores;
  // Threads that checks started and that failed after their check's result had been reported:
  // every report counts the run as failed for them.
  std::vector<LateFault> late_faults;

  bool run_passed() const { return failed == 0 && late_faults.empty(); }
};

struct ListingCounts {
  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  std::size_t ignored = 0;

  std::size_t total() const { return tests + benchmarks; }
};

}  // namespace velk
