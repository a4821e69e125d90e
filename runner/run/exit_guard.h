#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk {

// A check that calls exit() or quick_exit() would end the run with whatever status it passed,
// often 0, before any summary is written. While the guard is armed, such an exit instead writes
// the exiting thread's captured output to standard output, an error line naming the checks that
// were running to standard error, and ends the process with status 101. When the exiting thread
// works for a check (its own thread, or one it started, which may outlive it) and that check is
// not the only one running, a second line names that check: the checks running then may well be
// innocent. _exit() cannot be
// intercepted. A child that a check forked is not guarded: its exit is its own. Process-wide;
// only the controlling thread arms and disarms it and names checks.
void arm_exit_guard();
void disarm_exit_guard();

// The checks running now, as the guard names them. The view must stay valid until it is removed.
void exit_guard_check_started(std::string_view name);
void exit_guard_check_finished(std::string_view name);

// The error line of an exit during the run: `how` is "exit()" or "quick_exit()".
std::string exit_during_run_line(std::string_view how,
                                 const std::vector<std::string_view>& running);

// The line naming the check whose thread called exit() or quick_exit():
// "error: {how} was called on a thread of test {check}\n".
std::string exit_caller_line(std::string_view how, std::string_view check);

}  // namespace velk
