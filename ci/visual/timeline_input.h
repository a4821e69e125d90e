#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::visual {

// How a check ended, as the supervisor classified it.
enum class CheckOutcome {
  Passed,
  Failed,
  Ignored,   // never ran: left out of the timeline and the trace
  Crashed,   // the runner died while the check was running
  TimedOut,  // the supervisor gave up waiting for it
  Measured,  // a benchmark that ran
  NotRun,    // the runner ended without reporting it: left out like ignored checks
};

// The word the reports use for an outcome ("passed", "failed", "ignored", "crashed",
// "timed out", "measured", "not run").
std::string_view outcome_word(CheckOutcome outcome);

// Failed, crashed and timed-out checks get a details section in the HTML report.
bool is_failure(CheckOutcome outcome);

// Whether the check took a slot: ignored checks and checks that were never run have no bar.
bool ran(CheckOutcome outcome);

// One check as the supervisor saw it. Times are seconds since the run started, read off the
// supervisor's own clock when the runner's start and result events arrived; a check that never
// reported its end (crash, timeout) ends when the supervisor stopped waiting for it. The bytes of
// `name`, `message` and `output` are the runner's and may be any bytes at all.
struct TimelineCheck {
  std::string name;
  CheckOutcome outcome = CheckOutcome::Passed;
  double start_seconds = 0;
  double end_seconds = 0;
  std::string message;
  std::string output;
};

struct ShardPosition {
  std::uint64_t index = 0;  // counted from 0, as the shard variables count
  std::uint64_t total = 1;
};

struct RunSummary {
  double wall_seconds = 0;
  std::uint64_t threads = 0;  // 0: not known
  std::optional<ShardPosition> shard;
  std::optional<std::uint64_t> seed;
  // What went wrong with the run as a whole ("RUNNER crashed with signal SIGSEGV"), each shown
  // prominently above everything else. Empty for a run that went as planned.
  std::vector<std::string> incidents;
};

// Everything the report and the trace are written from. The counts by outcome are not kept
// separately: they are counted from `checks`, so that they cannot disagree with them.
struct TimelineInput {
  RunSummary summary;
  std::vector<TimelineCheck> checks;
};

}  // namespace velk::visual
