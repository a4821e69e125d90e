#pragma once

#include <sys/types.h>
#include <chrono>
#include <functional>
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

// What a child process gets beyond its standard streams.
struct SpawnExtras {
  // Descriptors it inherits at their own numbers (above 2), close-on-exec or not here: channels
  // meant for this child alone, which no other child started meanwhile may hold.
  std::vector<int> inherited;
  // A pipe of its own for a runner's event stream, named to it in VELK_EVENT_FD
  // (runner/cli/supervisor_channels.h), so that what its standard output carries (whatever checks
  // and their child processes write) can neither break nor forge an event. Read into `events`.
  bool event_channel = false;
};

// A child process with its standard output and standard error on pipes and standard input on
// /dev/null, in a process group of its own so that a kill also reaches what it started. It dies
// with velk-ci, and so does its group (see child_watch.h): start it only from a thread that
// lives as long as it, since its death signal comes when that thread ends.
class ChildProcess {
 public:
  // Starts `argv[0]` (looked up on PATH when it holds no slash) with the current environment
  // plus `extra_env` ("NAME=value" entries, which win). Nothing, with the reason in `error`,
  // when it cannot be started.
  static std::optional<ChildProcess> start(const std::vector<std::string>& argv,
                                           const std::vector<std::string>& extra_env,
                                           std::string& error, const SpawnExtras& extras = {});

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  // Waits until output arrives, the process ends, `wake_fd` (when not -1) becomes readable or
  // `deadline` passes (or a quarter second at most, see `status`), appending what arrived to
  // `out` and `err`. Returns false once both pipes have closed. The pipes alone say nothing
  // about the process: a child it started may hold them open long after it ended, so callers
  // ask `status` too.
  bool read_some(std::string& out, std::string& err,
                 std::optional<std::chrono::steady_clock::time_point> deadline, int wake_fd = -1);
  // The same with the event channel's bytes apart, in `events`. (The form above, given a process
  // with an event channel, appends them to `out`.)
  bool read_some(std::string& events, std::string& out, std::string& err,
                 std::optional<std::chrono::steady_clock::time_point> deadline, int wake_fd = -1);
  // Waits for `length` without reading, so that output gathers in the pipes, but no longer than
  // until the process ends or `wake_fd` (when not -1) becomes readable. (Like `read_some`, it
  // returns after a quarter second at most, so that the caller can look for a stop, and where
  // the system gives no process descriptor, sooner, to look for the end.)
  void pause(std::chrono::steady_clock::duration length, int wake_fd = -1);
  // Reads what the pipes hold already, without waiting for more, until they are empty or
  // closed or `limit` has passed (a leftover child may write without end). `took`, when given,
  // is called after each read, so that a caller that empties `out` and `err` there never holds
  // more than one read's worth: a pipe can hold a megabyte that the process wrote before it ended.
  // The time `took` takes does not count against `limit`.
  void drain(std::string& out, std::string& err, std::chrono::steady_clock::duration limit,
             const std::function<void()>& took = {});
  void drain(std::string& events, std::string& out, std::string& err,
             std::chrono::steady_clock::duration limit, const std::function<void()>& took = {});

  enum class Status { Running, Stopped, Ended };
  // Whether the process runs, is stopped (by `stop_signal`: a check raised SIGSTOP, or SIGTSTP,
  // SIGTTIN, SIGTTOU with their default action) or has ended. It is not reaped, so that its
  // process group stays its own (no new process can take the number) until `wait`: a kill after
  // its end still reaches the leftovers and nothing else. The waits above return at least every
  // quarter second while it is not reaped, since a stop wakes none of them.
  Status status();
  bool ended() { return status() == Status::Ended; }
  // The signal that stopped the process, when `status` last said Stopped; else 0.
  int stop_signal() const { return stop_signal_; }
  // Kills the whole process group, and the process, which a check may have moved out of it.
  void kill();
  // Reaps the process (after it ended, or after `kill`).
  ExitState wait();

 private:
  ChildProcess(pid_t pid, int events_fd, int out_fd, int err_fd);
  // poll's timeout for a wait of `left` (none: without end), cut short where the end of the
  // process must be looked for.
  int poll_timeout(std::optional<std::chrono::steady_clock::duration> left) const;

  pid_t pid_ = -1;
  int events_fd_ = -1;  // the event channel's reading end, when there is one
  int out_fd_ = -1;
  int err_fd_ = -1;
  // Readable once the process has ended; -1 where the kernel has no process descriptors, and
  // then waits are cut short to look again.
  int pid_fd_ = -1;
  bool reaped_ = false;
  int stop_signal_ = 0;
};

}  // namespace velk::ci
