#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "runner/faults/check_context.h"
#include "runner/options/run_options.h"
#include "runner/run/outcome.h"
#include "velk/detail/registry_view.h"

namespace velk {

// How every check of a run is run.
struct CheckSettings {
  bool capture = true;
  std::optional<TimeLimits> time_limits;  // times are measured when present
};

// One check of a run, as the run holds every one of them at once: its place in the registry and
// what the run decides about it, 12 bytes. Its entry is put together (ActiveCheck) when its turn
// comes.
struct CheckJob {
  std::uint32_t id = 0;     // position in the selected list
  std::uint32_t index = 0;  // in the registry
  bool ignore = false;      // the selection's, which the ignored mode may clear
  bool as_benchmark = false;
  // Reported Ignored without running although not marked ignored (a run of benchmarks only), so
  // reports still show the check's mode.
  bool ignored_by_force = false;

  bool ignored() const { return ignore || ignored_by_force; }
};

// A check whose turn has come: its entry, with the descriptor as the run reports it (the
// selection's ignore flag; a benchmark's name filled).
struct ActiveCheck {
  std::size_t id = 0;
  TestDescriptor descriptor;
  CheckBody body;
  bool ignored = false;
};

// `job`'s entry from `registry`, ready to run or report.
ActiveCheck activate(const CheckJob& job, const RegistryView& registry);

// How a check's body ended, as its thread hands it back. Deliberately small: a passing check's
// thread allocates nothing, which keeps the per-check cost close to that of a bare thread.
struct CheckRun {
  TestOutcome outcome;
  std::optional<std::chrono::nanoseconds> exec_time;
  // Whether an abort (the body's, or one of its threads') decided the outcome: a later thread
  // abort then changes nothing.
  bool aborted = false;
  // Whether the body ended in velk::skip: the outcome, Ignored, holds its reason.
  bool skipped = false;
  // Whether the run could not be finished for lack of memory (out_of_memory_run).
  bool out_of_memory = false;
};

// Runs the check's body on the calling thread in `context` (its capture buffer installed when it
// has one), catching its abort and classifying the outcome. An abort that ended a thread the
// check started fails the check as if the body had aborted with it.
CheckRun execute_check(const ActiveCheck& check, const CheckSettings& settings,
                       CheckContext& context);

// How a check ended whose thread was ended under it (pthread_exit or cancellation): as if its body
// had aborted with a message that says so. Its fault report has been written by then.
CheckRun ended_thread_run(const ActiveCheck& check, const CheckSettings& settings);

// How a check ended whose run the runner could not finish because memory ran out on the thread
// that ran it (and not even the report of that could be put together): failed. Made without
// allocating, where nothing can be allocated; make_result gives it the message that says why.
CheckRun out_of_memory_run();

// Runs a benchmark body as a benchmark on the calling thread: Bench with its samples when it
// completes, Failure when it or a thread it started aborts or it returns a failure text.
CheckRun execute_benchmark(const ActiveCheck& check, CheckContext& context);

// The result the controlling thread reports for a finished run of check `id`, taking the captured
// output out of `context` (null: nothing captured). A thread the check started that aborted
// since the body returned still fails the check here; one that aborts later is a late fault. A
// check whose threads failed expectations fails here (with_failed_expectations).
CheckResult make_result(std::size_t id, const TestDescriptor& check, CheckRun run,
                        CheckContext* context, const CheckSettings& settings);

}  // namespace velk
