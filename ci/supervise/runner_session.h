#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ci/model/check_record.h"
#include "ci/supervise/child_process.h"
#include "protocol/hang_answer.h"
#include "protocol/runner_event.h"

namespace velk::ci {

// One runner process over a batch of checks.
struct SessionSettings {
  std::vector<std::string> command;  // the runner and its run arguments (the names go apart)
  // The command selects the batch's checks by itself (see SupervisorSettings::whole_selection):
  // their names are not added.
  bool selects_batch = false;
  std::vector<std::string> env;  // "NAME=value" entries laid over the environment
  // Per check, and for silence outside checks: before the first start, between a result and
  // the next start, after the last result until the process ends.
  std::optional<Clock::duration> timeout;
  // When the whole run must be over (the test engine's own limit, less a margin).
  std::optional<Clock::time_point> run_deadline;
  // Called when a check overran the timeout, just before the kill: what the running checks
  // printed so far and where each is stuck, as far as the runner tells.
  std::function<std::vector<HungCheck>()> before_kill;
};

// Told about every check the runner starts and finishes, as the events arrive.
class SessionListener {
 public:
  virtual ~SessionListener() = default;
  virtual void check_started(const std::string& name, Clock::time_point at, unsigned slot) = 0;
  // The result is the listener's to keep (its output moved, not copied).
  virtual void check_finished(CheckFinished&& result, Clock::time_point at) = 0;
  // A check whose result came earlier in this process failed after all (a thread it started).
  virtual void check_failed_late(const LateFailure& failure) = 0;
  // What the runner wrote so far is handled; the session is about to wait for more.
  virtual void flush_before_wait() = 0;
};

// How the process ended, and what it left that tells why.
struct SessionEnd {
  enum class Kind {
    Finished,       // the suite finished line came: every result the runner meant to give is in
    Died,           // the process ended without it, or with a status other than 0 or 101
    TimedOut,       // a check overran the timeout and the process was killed
    Stalled,        // silent outside checks for the timeout: the process was killed
    OutOfTime,      // the run's deadline came: the process was killed
    Interrupted,    // velk-ci was told to stop by a signal: the process was killed
    CouldNotStart,  // the runner could not be started at all
    Stopped         // a signal stopped the whole process (SIGSTOP, SIGTSTP...): it was killed
  };
  Kind kind = Kind::Finished;
  ExitState exit;
  std::string timed_out;             // the check that overran (TimedOut)
  int signal = 0;                    // the signal velk-ci was sent (Interrupted)
  int stopped_by = 0;                // the signal that stopped the process (Stopped)
  std::vector<HungCheck> hung;       // TimedOut: what before_kill learned
  Clock::time_point ended;           // when the end was seen
  std::vector<std::string> running;  // started and unfinished at the end, the overrun excluded
  // The runner's standard output (and anything but events on its event channel): the crashing
  // check's output after a crash, with --no-capture what checks printed, and whatever the
  // processes checks started wrote there. Its first and last 8 MiB (BoundedText).
  std::string raw_output;
  std::string stderr_text;         // its first and last 8 MiB
  std::string start_error;         // CouldNotStart: why
  std::size_t results = 0;         // results received
  std::size_t failed_results = 0;  // of which the runner reported failed
};

// Runs `settings.command` on `names`, handed over as if they followed `--exact --` but in a file
// that no limit on arguments can refuse (NamesFile), reading its event stream from a channel of
// its own, apart from its standard output (SpawnExtras::event_channel).
// Returns once the process has ended (whatever still holds its pipes: what is left of its
// process group is killed then), or has been killed for a timeout, a stall, the run's deadline,
// an interruption or a stop.
SessionEnd run_session(const SessionSettings& settings, std::span<const std::string_view> names,
                       SessionListener& listener);

}  // namespace velk::ci
