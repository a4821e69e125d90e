#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace velk::ci {

enum class CheckOutcome {
  Passed,
  Failed,
  Ignored,
  Crashed,      // the check ended its runner process (a signal, or exit() during the run)
  TimedOut,     // the check ran longer than --timeout; its runner process was killed
  NotRun,       // the runner ended without reporting it (fail-fast, or a runner that never started)
  Interrupted,  // running when velk-ci was stopped by a signal; its runner process was killed
};

// Whether the outcome lets a run pass.
constexpr bool counts_as_passing(CheckOutcome outcome) {
  return outcome == CheckOutcome::Passed || outcome == CheckOutcome::Ignored;
}

using Clock = std::chrono::steady_clock;

// One finished check of one repetition, as the supervisor saw it. This is what every report is
// written from: the console summary, the JUnit document, and any other writer fed after the run.
struct CheckRecord {
  std::string name;
  CheckOutcome outcome = CheckOutcome::NotRun;
  // When the runner's started and result events arrived (the kill, for a timeout). A check that
  // never started has both at the moment its fate was decided.
  Clock::time_point started;
  Clock::time_point finished;
  // The failure or ignore message; for a crash, "crashed with signal SIGSEGV (invalid memory
  // reference)" or the like; for a timeout, "timed out after 1s".
  std::string message;
  // The message was read from the fault report in `output`, which shows it already.
  bool message_in_output = false;
  std::string output;        // the check's captured output (raw bytes)
  std::string crash_report;  // for a crash: the runner's standard error
  // What the runner wrote to its standard error for this check: its fault reports, when checks
  // print straight to the terminal (--no-capture).
  std::string error_output;
  std::size_t index = 0;  // position in the shard's listing
  std::string file;       // from the listing
  unsigned long long line = 0;
  unsigned repetition = 0;  // 0-based, for --repeat
  unsigned process = 0;     // which runner process ran it, counted from 0 over the whole run
  unsigned slot = 0;        // which of that process's concurrently running checks it was

  Clock::duration duration() const { return finished - started; }
};

// A runner process the supervisor started, for writers that draw a timeline.
struct ProcessRecord {
  unsigned index = 0;
  std::size_t checks_asked = 0;  // names passed with --exact
  Clock::time_point started;
  Clock::time_point ended;
  std::string end;  // "finished", "exited with status 3", "killed by signal SIGSEGV", ...
};

// A runner process that failed the run when no check's result says so: a status other than its
// results call for, a signal or a stall after its last result.
struct RunnerFault {
  unsigned process = 0;  // ProcessRecord::index
  Clock::duration took{};
  std::string message;
  std::string stderr_text;  // the runner's standard error
};

// Everything a run leaves behind, in the order things happened.
struct RunRecords {
  std::string suite;  // the runner executable's file name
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
