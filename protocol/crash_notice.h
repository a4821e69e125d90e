#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::ci {

// What the runner's standard error says about how its process ended, when a check ended it.
struct CrashNotice {
  // "thread '{name}' ({id}) crashed with signal {SIGNAL} ({description})": the check's name is
  // the thread's, so among several running checks the one that crashed is known.
  std::string check;
  std::string signal;       // "SIGSEGV"
  std::string description;  // "invalid memory reference"
};

struct ExitNotice {
  // "error: the process was ended by exit() while tests were running: {names}": every check
  // that was running, the caller among them when it was running.
  std::string call;  // "exit()" or "quick_exit()"
  std::vector<std::string> running;
  // "error: exit() was called on a thread of test {name}": the check whose thread called it,
  // which may have finished long before (a thread it left running). The runner leaves the line
  // out when the caller was the only check running, and for a thread that works for no check.
  std::optional<std::string> caller;
};

// The crash lines of `stderr_text`, in order.
std::vector<CrashNotice> find_crash_notices(std::string_view stderr_text);

// The exit() line of `stderr_text`, with the caller's line when there is one.
std::optional<ExitNotice> find_exit_notice(std::string_view stderr_text);

}  // namespace velk::ci
