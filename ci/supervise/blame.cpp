#include "ci/supervise/blame.h"

#include <algorithm>

#include "protocol/crash_notice.h"

namespace velk::ci {
namespace {

bool contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

Blame assign_blame(const SessionEnd& end, const HadResult& had_result) {
  const std::vector<CrashNotice> crashes = find_crash_notices(end.stderr_text);
  for (auto crash = crashes.rbegin(); crash != crashes.rend(); ++crash) {
    // A thread a check started names that check, also once the check itself has finished.
    if (contains(end.running, crash->check) || had_result(crash->check)) {
      return {crash->check,
              "crashed with signal " + crash->signal + " (" + crash->description + ")",
              {}};
    }
  }
  std::vector<std::string> suspects = end.running;
  std::string message = "ended the runner (" + describe(end.exit) + ")";
  const std::optional<ExitNotice> exit = find_exit_notice(end.stderr_text);
  if (exit && exit->caller) {
    // The exit came from a thread of this check, which may be one it left running after its
    // result: then the checks running at the time are innocent.
    const std::string& caller = *exit->caller;
    if (contains(end.running, caller)) {
      return {caller, "ended the runner by " + exit->call + " during the run", {}};
    }
    if (had_result(caller)) {
      return {caller,
              "ended the runner by " + exit->call + " on a thread it left running after its result",
              {}};
    }
  }
  if (exit) {
    std::vector<std::string> named;
    for (const std::string& name : exit->running) {
      if (contains(end.running, name)) named.push_back(name);
    }
    if (!named.empty()) suspects = std::move(named);
    message = "ended the runner by " + exit->call + " during the run";
  }
  if (suspects.size() == 1) return {suspects.front(), message, {}};
  return {std::nullopt, "", std::move(suspects)};
}

}  // namespace velk::ci
