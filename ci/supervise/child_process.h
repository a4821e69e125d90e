#pragma once

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ci/supervise/signal_name.h"

namespace velk::ci {

// How a child process ended.
struct ExitState {
  bool signaled = false;
  int code = 0;  // the exit status, or the signal number

  bool exited_with(int status) const { return !signaled && code == status; }
};

// "exit status 3" / "killed by signal SIGKILL".
std::string describe(const ExitState& state);

// The current environment with `extra` ("NAME=value" entries) laid over it.
std::vector<std::string> merged_environment(const std::vector<std::string>& extra);

// A child process with its standard output and standard error on pipes and standard input on
// /dev/null, in a process group of its own so that a kill also reaches what it started.
class ChildProcess {
 public:
  // Starts `argv[0]` (looked up on PATH when it holds no slash) with the current environment
  // plus `extra_env` ("NAME=value" entries, which win). Nothing, with the reason in `error`,
  // when it cannot be started.
  static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& extra_env,
                                           std::string& error);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits for output until `deadline` (or without limit), appending what arrived to `out` and
  // `err`. Returns false once both pipes have closed and there is nothing more to read.
  bool read_some(std::string& out, std::string& err,
                 std::optional<std::chrono::steady_clock::time_point> deadline);

  // Kills the whole process group.
  void kill();
  // Reaps the process (after both pipes closed, or after `kill`).
  ExitState wait();

 private:
  ChildProcess(pid_t pid, int out_fd, int err_fd) : pid_(pid), out_fd_(out_fd), err_fd_(err_fd) {}

  pid_t pid_ = -1;
  int out_fd_ = -1;
  int err_fd_ = -1;
  bool reaped_ = false;
};

}  // namespace velk::ci
