#pragma once

#include <cstddef>
#include <string>

#include "ci/model/check_record.h"

namespace velk::ci {

// How a runner process ended.
enum class ProcessEnd {
  Finished,       // it reported the end of its suite and exited as a runner does
  Ended,          // it exited or died otherwise (a crash, a kill for a timeout or a stall)
  CouldNotStart,  // it could not be started at all
  OutOfTime,      // it was killed because the run's deadline came
  Interrupted,    // it was killed because velk-ci was interrupted by a signal
};

// A runner process the supervisor started, for writers that draw a timeline.
struct ProcessRecord {
  unsigned index = 0;
  std::size_t checks_asked = 0;  // names handed over (or the whole selection)
  Clock::time_point started;
  Clock::time_point ended;
  ProcessEnd end = ProcessEnd::Finished;
  // What tells the end apart from others of its kind: for Ended, its status or signal ("exited
  // with status 3", "killed by signal SIGSEGV"); for CouldNotStart, why; for OutOfTime, the
  // deadline's reason; for Interrupted, the signal's name.
  std::string end_detail;
};

// The end of a process in words: "finished", "exited with status 3", "could not start: ...",
// "killed: {the deadline's reason}", "killed: velk-ci was interrupted by SIGTERM".
std::string process_end_text(const ProcessRecord& process);

// A runner process that failed the run when no check's result says so: a status other than its
// results call for, a signal or a stall after its last result.
struct RunnerFault {
  unsigned process = 0;  // ProcessRecord::index
  Clock::duration took{};
  std::string message;
  std::string stderr_text;  // the runner's standard error
};

}  // namespace velk::ci
