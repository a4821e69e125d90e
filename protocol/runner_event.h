#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ci/model/check_outcome.h"

namespace velk::ci {

// A check as the runner's JSON listing describes it.
struct ListedCheck {
  std::string name;
  bool ignored = false;
  std::string ignore_message;
  std::string file;
  unsigned long long line = 0;

  friend bool operator==(const ListedCheck&, const ListedCheck&) = default;
};

struct ListingCompleted {
  unsigned long long total = 0;

  friend bool operator==(const ListingCompleted&, const ListingCompleted&) = default;
};

struct SuiteStarted {
  unsigned long long test_count = 0;

  friend bool operator==(const SuiteStarted&, const SuiteStarted&) = default;
};

struct CheckStarted {
  std::string name;

  friend bool operator==(const CheckStarted&, const CheckStarted&) = default;
};

// A finished check: the runner's "ok", "failed" or "ignored" (Passed, Failed, Ignored), or a
// benchmark's measurement (Measured).
struct CheckFinished {
  std::string name;
  CheckOutcome outcome = CheckOutcome::Passed;
  std::string output;
  std::string message;  // the failure message, the ignore message, or "time limit exceeded"

  friend bool operator==(const CheckFinished&, const CheckFinished&) = default;
};

// A thread a check started failed after the check's result was reported: the result stands in
// the stream, and this takes it back.
struct LateFailure {
  std::string name;
  std::string message;
  std::string output;  // what the thread printed since the result (capture on)

  friend bool operator==(const LateFailure&, const LateFailure&) = default;
};

struct SuiteFinished {
  bool ok = false;

  friend bool operator==(const SuiteFinished&, const SuiteFinished&) = default;
};

// Lines of the event stream that matter here; any other JSON object the runner writes (such as
// the long-running warning, which the supervisor's own timeout replaces) is `OtherEvent`.
struct OtherEvent {
  friend bool operator==(const OtherEvent&, const OtherEvent&) = default;
};

using RunnerEvent = std::variant<OtherEvent, ListedCheck, ListingCompleted, SuiteStarted,
                                 CheckStarted, CheckFinished, LateFailure, SuiteFinished>;

// The event a line holds (without its line feed), or nothing when the line is not one: a check's
// own output that reached standard output, as it does when a check crashes.
std::optional<RunnerEvent> parse_runner_event(std::string_view line);
// The same for a long line whose buffer may be taken for the event's largest text (a check's
// output): see JsonObject::parse_taking. `line` is left as it was when it is no event.
std::optional<RunnerEvent> take_runner_event(std::string& line);

}  // namespace velk::ci
