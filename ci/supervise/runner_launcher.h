#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ci/supervise/child_process.h"
#include "ci/supervise/runner_session.h"
#include "protocol/listing.h"

namespace velk::ci {

// Listing a runner's checks, as the supervisor asks for it.
struct ListingRequest {
  std::vector<std::string> command;  // the runner and its listing arguments
  std::vector<std::string> env;      // "NAME=value" entries laid over the environment
  // How long the listing may take (--timeout, or the engine's share of a check), and when the
  // whole run must be over: a runner can stall before main (a static constructor that waits).
  std::optional<Clock::duration> timeout;
  std::optional<Clock::time_point> run_deadline;
};

// How a listing ended.
struct ListingEnd {
  enum class Kind {
    Listed,         // the runner exited with status 0 after its whole listing
    Failed,         // it ended otherwise, or its listing was cut short
    TimedOut,       // it took longer than the request's timeout and was killed with its group
    OutOfTime,      // the run's deadline came first: it was killed with its group
    Interrupted,    // velk-ci was told to stop by a signal: it was killed with its group
    CouldNotStart,  // it could not be started at all
    Stopped         // a signal stopped it (SIGSTOP, SIGTSTP...): it was killed with its group
  };
  Kind kind = Kind::Listed;
  Listing listing;          // Listed: the checks
  ExitState exit;           // how the process ended
  std::string stderr_text;  // its standard error
  int signal = 0;           // Interrupted: the signal velk-ci was sent; Stopped: the stop signal
  std::string start_error;  // CouldNotStart: why
};

// What the supervisor needs of a runner: its listing, and sessions over batches of its checks.
// The process shell starts real runner processes; the supervisor's tests give it scripted
// sessions, so that every decision of the policy is tested without a process.
class RunnerLauncher {
 public:
  virtual ~RunnerLauncher() = default;
  virtual ListingEnd list(const ListingRequest& request) = 0;
  // One runner process over `names` (see run_session); returns once it has ended or been killed.
  virtual SessionEnd run(const SessionSettings& settings, std::span<const std::string_view> names,
                         SessionListener& listener) = 0;
};

// The launcher of real runner processes.
class ProcessLauncher final : public RunnerLauncher {
 public:
  ListingEnd list(const ListingRequest& request) override;
  SessionEnd run(const SessionSettings& settings, std::span<const std::string_view> names,
                 SessionListener& listener) override;
};

}  // namespace velk::ci
