#include "runner/run/exit_guard.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>

#include "protocol/exit_status.h"
#include "runner/faults/capture.h"
#include "runner/faults/check_context.h"
#include "runner/faults/forked_child.h"
#include "text/fd_write.h"

namespace velk {
namespace {

struct GuardState {
  std::atomic<bool> armed{false};
  std::mutex mutex;
  std::vector<std::string_view> running;
};

// Never destroyed: exit handlers run after static destructors may have started.
GuardState& state() {
  static GuardState* const guard = new GuardState;
  return *guard;
}

[[noreturn]] void end_run(std::string_view how) {
  if (CaptureBuffer* buffer = thread_capture()) {
    static_cast<void>(write_fully(1, buffer->final_view_when_locked()));
  }
  std::vector<std::string_view> running;
  {
    std::lock_guard lock(state().mutex);
    running = state().running;
  }
  static_cast<void>(write_fully(2, exit_during_run_line(how, running)));
  // A thread a check started runs on in that check's context after the check's result, so the
  // context names the caller even when the checks running now have nothing to do with the exit.
  // A lone running check that is the caller is named well enough by the line above.
  if (const CheckContext* context = thread_check_context()) {
    const std::string_view caller = context->check_name();
    if (running.size() != 1 || running.front() != caller) {
      static_cast<void>(write_fully(2, exit_caller_line(how, caller)));
    }
  }
  ::_exit(kFailureExitStatus);
}

// A child that a check forked ends as it asks: its status is its parent's to read.
bool guarding() { return state().armed.load() && !in_forked_child(); }

void on_exit() {
  if (guarding()) end_run("exit()");
}

void on_quick_exit() {
  if (guarding()) end_run("quick_exit()");
}

}  // namespace

void arm_exit_guard() {
  static const bool registered = [] {
    std::atexit(on_exit);
    std::at_quick_exit(on_quick_exit);
    return true;
  }();
  static_cast<void>(registered);
  state().armed.store(true);
}

void disarm_exit_guard() { state().armed.store(false); }

void exit_guard_check_started(std::string_view name) {
  std::lock_guard lock(state().mutex);
  state().running.push_back(name);
}

void exit_guard_check_finished(std::string_view name) {
  std::lock_guard lock(state().mutex);
  auto& running = state().running;
  const auto it = std::find_if(running.begin(), running.end(), [&](std::string_view entry) {
    return entry.data() == name.data() && entry.size() == name.size();
  });
  if (it != running.end()) running.erase(it);
}

std::string exit_during_run_line(std::string_view how,
                                 const std::vector<std::string_view>& running) {
  std::string line = "error: the process was ended by ";
  line += how;
  line += " while tests were running";
  for (std::size_t i = 0; i < running.size(); ++i) {
    line += i == 0 ? ": " : ", ";
    line += running[i];
  }
  line += '\n';
  return line;
}

std::string exit_caller_line(std::string_view how, std::string_view check) {
  std::string line = "error: ";
  line += how;
  line += " was called on a thread of test ";
  line += check;
  line += '\n';
  return line;
}

}  // namespace velk
