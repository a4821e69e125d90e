/*
 * Turns a runner's exit and failed-result count into fault text, with an empty string meaning no
 * fault.
 */
#include "ci/supervise/runner_verdict.h"

#include "protocol/exit_status.h"

namespace velk::ci {

std::string status_fault(const SessionEnd& end) {
  if (end.exit.exited_with(kFailureExitStatus) && end.failed_results == 0) {
    return "the runner ended (exit status 101) though every check it reported passed";
  }
  if (end.exit.exited_with(0) && end.failed_results > 0) {
    return "the runner ended (exit status 0) though it reported a failed check";
  }
  // Statuses other than 0 and 101 also reach this, so such ends must go to end_fault instead.
  return "";
}

std::string end_fault(const SessionEnd& end, bool checks_left, const std::string& timeout_text) {
  const std::string when = checks_left ? "between checks" : "after its last result";
  // A stalled runner's exit only reflects the kill, so the silence is named, not the status.
  if (end.kind == SessionEnd::Kind::Stalled) {
    return "the runner was silent for " + timeout_text + " " + when + " and was killed";
  }
  return "the runner ended (" + describe(end.exit) + ") " + when;
}

}  // namespace velk::ci
