#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ci/model/run_observer.h"
#include "ci/model/run_records.h"
#include "protocol/listing.h"

namespace velk::ci {

class RunnerLauncher;

struct SupervisorSettings {
  std::string suite;                     // the runner executable's file name
  Shard shard;                           // which shard of the listing `checks` are
  std::vector<std::string> run_command;  // the runner and its run arguments
  std::vector<std::string> env;          // laid over the environment of every runner process
  std::optional<Clock::duration> timeout;
  // When the run must stop on its own (the test engine's limit less a margin), and how the
  // checks still running then are told ("the test's time limit (TEST_TIMEOUT=60s) was near").
  std::optional<Clock::time_point> run_deadline;
  std::string run_deadline_reason;
  unsigned repeat = 1;
  // No check starts after one failed, crashed or timed out; those left are recorded as not run.
  bool fail_fast = false;
  // With --shuffle: repetition i runs with shuffle seed `shuffle_seed + i`.
  std::optional<std::uint64_t> shuffle_seed;
  // The runner arguments that, added to `run_command`, select exactly `checks` (the user's own
  // selection, when velk-ci narrowed it in no way), or nothing. A runner process that runs every
  // check of a repetition is then given those rather than the name of each check: for thousands
  // of checks, reading and looking up the names costs a runner more than running the checks.
  std::optional<std::vector<std::string>> whole_selection;
  // Whether a report shows what passing checks printed (the JUnit document, the console with
  // --show-output). Without one, their output is let go once their runner process has ended.
  bool keep_passing_output = true;
};

// Runs `checks` (the shard, in listing order) `repeat` times. A runner process that crashes or
// is killed for a timeout costs the one check that caused it: the checks that had not finished
// run again in a new process, and checks that may have caused it run again alone first. A signal
// to velk-ci (see interruption.h) or the run's deadline stops the run: the checks running then
// are recorded as interrupted or timed out, the rest are left out, and `RunRecords::stopped`
// says why. With fail-fast, the first failure stops the run too, and the checks that got no turn
// are recorded as not run.
// A runner that reports a check its listing lacks, or that ends again while a check that had a
// run of its own was running, fails the run (a RunnerFault); the second ends it.
// `launcher` starts the runner processes (or stands in for them).
// The records view the names and files of `checks`, which must outlive them.
RunRecords supervise(const SupervisorSettings& settings, const std::vector<ListingEntry>& checks,
                     RunObserver& observer, RunnerLauncher& launcher);

}  // namespace velk::ci
