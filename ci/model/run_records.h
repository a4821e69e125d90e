#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ci/model/check_record.h"
#include "ci/model/process_record.h"
#include "ci/model/shard_selection.h"

namespace velk::ci {

// Everything a supervised run leaves behind, in the order things happened: what every report is
// written from.
struct RunRecords {
  std::string suite;  // the runner executable's file name
  Shard shard;
  // With --shuffle: repetition i ran with shuffle seed `shuffle_seed + i`.
  std::optional<std::uint64_t> shuffle_seed;
  std::chrono::system_clock::time_point wall_start;
  Clock::time_point start;
  Clock::time_point end;
  unsigned repetitions = 1;
  std::vector<CheckRecord> checks;
  std::vector<ProcessRecord> processes;
  std::vector<RunnerFault> runner_faults;
  // Why the run stopped before every check had its turn ("interrupted by SIGTERM"), or empty.
  std::string stopped;
  int interrupted_by = 0;  // the signal that stopped it, if one did
  // What runner processes that did not crash wrote to standard error outside any check's fault
  // report (with --no-capture, what checks printed there).
  std::string runner_stderr;
};

}  // namespace velk::ci
