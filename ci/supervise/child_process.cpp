#include "ci/supervise/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "runner/cli/supervisor_channels.h"

extern char** environ;

namespace velk::ci {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A pipe for a runner's events, close-on-exec, its writing end above the standard streams: the
// runner takes no lower number for a channel, and the child's own dup2 onto 1 and 2 would
// replace it there (as when velk-ci itself was started with one of them closed).
bool open_event_pipe(int ends[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  if (ends[1] > 2) return true;
  const int moved = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 3);
  const int saved = errno;
  ::close(ends[1]);
  ends[1] = moved;
  if (moved >= 0) return true;
  ::close(ends[0]);
  ends[0] = -1;
  errno = saved;
  return false;
}

std::string_view name_part(std::string_view entry) { return entry.substr(0, entry.find('=')); }

// The pointer array posix_spawn takes. Its type is not const only for historical reasons: it
// writes to none of the strings, so they are passed as they are, not copied (a batch's arguments
// are every name it runs).
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

std::vector<std::string> merged_environment(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool replaced = false;
    for (const std::string& over : extra)
      replaced = replaced || name_part(over) == name_part(entry);
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::string describe(const ExitState& state) {
  if (state.signaled) return "killed by signal " + signal_name(state.code);
  return "exit status " + std::to_string(state.code);
}

std::optional<ChildProcess> ChildProcess::start(const std::vector<std::string>& argv,
                                                const std::vector<std::string>& extra_env,
                                                std::string& error, const SpawnExtras& extras) {
  int out_pipe[2];
  int err_pipe[2];
  int event_pipe[2] = {-1, -1};
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    return std::nullopt;
  }
  if (extras.event_channel && !open_event_pipe(event_pipe)) {
    error = std::strerror(errno);
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) ::close(fd);
    return std::nullopt;
  }
  // A runner streams its events and a check's output of megabytes through these pipes: with room
  // for a megabyte rather than the default 64 KiB, it seldom waits for velk-ci to read, nor
  // velk-ci for it. Where the system allows less, the default stays.
  ::fcntl(out_pipe[0], F_SETPIPE_SZ, 1 << 20);
  if (event_pipe[0] >= 0) ::fcntl(event_pipe[0], F_SETPIPE_SZ, 1 << 20);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);
  // A descriptor duplicated onto itself loses close-on-exec in the child alone (glibc 2.29 on),
  // so that the channels stay closed to every other process velk-ci starts.
  for (const int fd : extras.inherited) posix_spawn_file_actions_adddup2(&actions, fd, fd);
  if (event_pipe[1] >= 0) posix_spawn_file_actions_adddup2(&actions, event_pipe[1], event_pipe[1]);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setpgroup(&attributes, 0);
  // The supervisor ignores SIGPIPE; the runner must not inherit that.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> env_entries = extra_env;
  if (event_pipe[1] >= 0) {
    env_entries.push_back(std::string(velk::kEventChannelVariable) + "=" +
                          std::to_string(event_pipe[1]));
  }
  const std::vector<std::string> env = merged_environment(env_entries);
  std::vector<char*> arg_pointers = pointers(argv);
  std::vector<char*> env_pointers = pointers(env);
  pid_t pid = -1;
  const int status = ::posix_spawnp(&pid, arg_pointers[0], &actions, &attributes,
                                    arg_pointers.data(), env_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  close_fd(event_pipe[1]);
  if (status != 0) {
    error = std::strerror(status);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    close_fd(event_pipe[0]);
    return std::nullopt;
  }
  return ChildProcess(pid, event_pipe[0], out_pipe[0], err_pipe[0]);
}

ChildProcess::ChildProcess(pid_t pid, int events_fd, int out_fd, int err_fd)
    : pid_(pid), events_fd_(events_fd), out_fd_(out_fd), err_fd_(err_fd) {
  pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (pid_fd_ >= 0) ::fcntl(pid_fd_, F_SETFD, FD_CLOEXEC);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      events_fd_(other.events_fd_),
      out_fd_(other.out_fd_),
      err_fd_(other.err_fd_),
      pid_fd_(other.pid_fd_),
      reaped_(other.reaped_) {
  other.pid_ = -1;
  other.events_fd_ = -1;
  other.out_fd_ = -1;
  other.err_fd_ = -1;
  other.pid_fd_ = -1;
  other.reaped_ = true;
}

ChildProcess::~ChildProcess() {
  close_fd(events_fd_);
  close_fd(out_fd_);
  close_fd(err_fd_);
  close_fd(pid_fd_);
  if (pid_ > 0 && !reaped_) {
    kill();
    wait();
  }
}

namespace {

// Without a process descriptor, the end of the process is looked for this often.
constexpr int kEndCheckMs = 50;

// The event channel, standard output and standard error: the first entries of a poll's array.
constexpr std::size_t kPipes = 3;

// Reads once from each of the pipes that poll found ready, closing a pipe at its end.
void read_ready(const pollfd* fds, const std::array<int*, kPipes>& pipes,
                const std::array<std::string*, kPipes>& into) {
  char buffer[65536];
  for (std::size_t i = 0; i < kPipes; ++i) {
    int& fd = *pipes[i];
    if (fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      into[i]->append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      close_fd(fd);
    }
  }
}

}  // namespace

bool ChildProcess::read_some(std::string& out, std::string& err,
                             std::optional<std::chrono::steady_clock::time_point> deadline,
                             int wake_fd) {
  return read_some(out, out, err, deadline, wake_fd);
}

bool ChildProcess::read_some(std::string& events, std::string& out, std::string& err,
                             std::optional<std::chrono::steady_clock::time_point> deadline,
                             int wake_fd) {
  std::array<pollfd, kPipes + 2> fds{{{events_fd_, POLLIN, 0},
                                      {out_fd_, POLLIN, 0},
                                      {err_fd_, POLLIN, 0},
                                      {reaped_ ? -1 : pid_fd_, POLLIN, 0},
                                      {wake_fd, POLLIN, 0}}};
  std::optional<std::chrono::steady_clock::duration> left;
  if (deadline) left = *deadline - std::chrono::steady_clock::now();
  const int ready = ::poll(fds.data(), fds.size(), poll_timeout(left));
  if (ready < 0 && errno != EINTR) {
    close_fd(events_fd_);
    close_fd(out_fd_);
    close_fd(err_fd_);
    return false;
  }
  if (ready > 0) read_ready(fds.data(), {&events_fd_, &out_fd_, &err_fd_}, {&events, &out, &err});
  return events_fd_ >= 0 || out_fd_ >= 0 || err_fd_ >= 0;
}

void ChildProcess::pause(std::chrono::steady_clock::duration length, int wake_fd) {
  std::array<pollfd, 2> fds{{{reaped_ ? -1 : pid_fd_, POLLIN, 0}, {wake_fd, POLLIN, 0}}};
  ::poll(fds.data(), fds.size(), poll_timeout(length));
}

int ChildProcess::poll_timeout(std::optional<std::chrono::steady_clock::duration> left) const {
  int timeout_ms = -1;
  if (left) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*left).count();
    timeout_ms = static_cast<int>(std::clamp<long long>(ms, 0, 24 * 3600 * 1000));
  }
  if (pid_fd_ < 0 && !reaped_ && (timeout_ms < 0 || timeout_ms > kEndCheckMs)) {
    timeout_ms = kEndCheckMs;
  }
  return timeout_ms;
}

void ChildProcess::drain(std::string& out, std::string& err,
                         std::chrono::steady_clock::duration limit,
                         const std::function<void()>& took) {
  drain(out, out, err, limit, took);
}

void ChildProcess::drain(std::string& events, std::string& out, std::string& err,
                         std::chrono::steady_clock::duration limit,
                         const std::function<void()>& took) {
  auto until = std::chrono::steady_clock::now() + limit;
  while ((events_fd_ >= 0 || out_fd_ >= 0 || err_fd_ >= 0) &&
         std::chrono::steady_clock::now() < until) {
    std::array<pollfd, kPipes> fds{
        {{events_fd_, POLLIN, 0}, {out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}}};
    const int ready = ::poll(fds.data(), fds.size(), 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;
    read_ready(fds.data(), {&events_fd_, &out_fd_, &err_fd_}, {&events, &out, &err});
    if (took) {
      // The limit is for a leftover child that writes without end, not for the caller's work on
      // what was read: parsing a megabyte of listing takes longer than that in a slow build.
      const auto before = std::chrono::steady_clock::now();
      took();
      until += std::chrono::steady_clock::now() - before;
    }
  }
}

bool ChildProcess::ended() {
  if (pid_ <= 0 || reaped_) return true;
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
    return errno == ECHILD;
  }
  return info.si_pid != 0;
}

void ChildProcess::kill() {
  if (pid_ > 0 && !reaped_) ::kill(-pid_, SIGKILL);
}

ExitState ChildProcess::wait() {
  if (pid_ <= 0 || reaped_) return {};
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  close_fd(events_fd_);
  close_fd(out_fd_);
  close_fd(err_fd_);
  close_fd(pid_fd_);
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
  return {false, WEXITSTATUS(status)};
}

}  // namespace velk::ci
