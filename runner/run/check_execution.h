#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "runner/options/run_options.h"
#include "runner/run/check_registry.h"
#include "runner/run/outcome.h"
#include "runner/support/check_context.h"

namespace velk {

// How every check of a run is run.
struct CheckSettings {
  bool capture = true;
  std::optional<TimeLimits> time_limits;  // times are measured when present
};

// One check of a run. Every check of a large run is held at once, so a job is 16 bytes: it refers
// to a registry entry instead of copying it, the registry's own or, when the run changes the
// descriptor (the ignored mode's ignore flag, the fill of benchmark names), a copy that the run
// keeps for as long as the job.
struct CheckJob {
  const CheckEntry* entry = nullptr;
  // The position in the selected list. A run of more than 2^32 checks would need a registry of
  // hundreds of gigabytes, so 32 bits always do.
  std::uint32_t id = 0;
  // Reported Ignored without running although the descriptor is not marked ignored (a run of
  // benchmarks only), so reports still show the check's mode.
  bool ignored_by_force = false;

  const TestDescriptor& descriptor() const { return entry->descriptor; }
  bool ignored() const { return entry->descriptor.ignore || ignored_by_force; }
};
static_assert(sizeof(CheckJob) <= 16);

// How a check's body ended, as its thread hands it back. Deliberately small: a passing check's
// thread allocates nothing, which keeps the per-check cost close to that of a bare thread.
struct CheckRun {
  TestOutcome outcome;
  std::optional<std::chrono::nanoseconds> exec_time;
};

// Runs the check's body on the calling thread in `context` (its capture buffer installed when it
// has one), catching its abort and classifying the outcome. An abort that ended a thread the
// check started fails the check as if the body had aborted with it.
CheckRun execute_check(const CheckJob& job, const CheckSettings& settings, CheckContext& context);

// Runs a benchmark body as a benchmark on the calling thread: Bench with its samples when it
// completes, Failure when it or a thread it started aborts or it returns a failure text.
CheckRun execute_benchmark(const CheckJob& job, CheckContext& context);

// The result the controlling thread reports for a finished run of check `id`, taking the captured
// output out of `context` (null: nothing captured).
CheckResult make_result(std::size_t id, const TestDescriptor& check, CheckRun run,
                        CheckContext* context);

}  // namespace velk
