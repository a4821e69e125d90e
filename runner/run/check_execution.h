#pragma once

#include <cstddef>
#include <optional>

#include "runner/options/run_options.h"
#include "runner/run/check_registry.h"
#include "runner/run/outcome.h"

namespace velk {

// What one run of a check needs to know.
struct CheckJob {
  std::size_t id = 0;
  CheckEntry entry;
  bool capture = true;
  std::optional<TimeLimits> time_limits;  // times are measured when present
  // Reported Ignored without running although the descriptor is not marked ignored (a run of
  // benchmarks only), so reports still show the check's mode.
  bool ignored_by_force = false;

  bool ignored() const { return entry.descriptor.ignore || ignored_by_force; }
};

// Runs the check's body on the calling thread: with a fresh capture buffer unless capture is off,
// catching its abort, classifying the outcome. The thread's capture is removed again afterwards.
CheckResult execute_check(const CheckJob& job);

// Runs a benchmark body as a benchmark on the calling thread: Bench with its samples when it
// completes, Failure when it aborts or returns a failure text.
CheckResult execute_benchmark(const CheckJob& job);

// The result of a check that is not run.
CheckResult ignored_result(std::size_t id, const TestDescriptor& check);

}  // namespace velk
