#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace velk::ci {

// A test engine that gives a test a time limit says so in TEST_TIMEOUT (seconds; Bazel sends
// SIGTERM when it passes and SIGKILL 15 s later). velk-ci stops on its own before that, so that
// its reports name the checks still running as timed out instead of the engine's one-line
// verdict replacing them.
struct RunDeadline {
  std::optional<std::chrono::steady_clock::time_point> at;  // none without TEST_TIMEOUT
  std::string reason;  // "the test's time limit (TEST_TIMEOUT=60s) was near"
  std::string error;   // a value that is no count of seconds
  // The time limit of each check when the command line sets none: a quarter of the engine's
  // limit, at least a second. A check that hangs is then killed as that check's timeout, and the
  // checks after it still run, instead of the whole run being stopped at the deadline.
  std::optional<std::chrono::steady_clock::duration> check_limit;
};

// How long before the engine's limit velk-ci stops: a tenth of it, at least a second and at most
// ten (killing a runner and writing the reports takes well under that), never more than half.
std::chrono::steady_clock::duration deadline_margin(std::chrono::seconds limit);

// The deadline for a run that started at `start`, from TEST_TIMEOUT's value if it is set.
RunDeadline run_deadline(const std::optional<std::string>& test_timeout,
                         std::chrono::steady_clock::time_point start);

}  // namespace velk::ci
