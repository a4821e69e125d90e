#pragma once

#include <optional>
#include <string>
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
// the exit() line names the checks that were running; failing both, every check that had
// started and not finished is a suspect. A single suspect is the culprit.
Blame assign_blame(const SessionEnd& end);

}  // namespace velk::ci
