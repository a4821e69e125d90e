#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ci/supervise/runner_session.h"

namespace velk::ci {

// Who ended a runner process that died during its run.
struct Blame {
  std::optional<std::string> culprit;  // the check that ended it, when it can be told
  std::string message;                 // how: "crashed with signal SIGSEGV (...)", ...
  std::vector<std::string> suspects;   // otherwise the checks to run again one at a time
};

// Reads the runner's last words: the crash line names the crashing thread, which is the check
// (or, for a thread a check started, the check that started it, running or finished);
// the exit() line names the checks that were running, and the line after it, when there is one,
// the check whose thread called exit() (running or finished, like a crash line's); failing all
// that, every check that had started and not finished is a suspect. A single suspect is the
// culprit.
// `had_result` tells whether a check had its result in the process that died: the supervisor
// knows from its records, where a list of the batch's names would cost a copy of each.
using HadResult = std::function<bool(std::string_view name)>;
Blame assign_blame(const SessionEnd& end, const HadResult& had_result);

}  // namespace velk::ci
