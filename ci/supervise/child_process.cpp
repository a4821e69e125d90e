#include "ci/supervise/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ci/supervise/child_watch.h"
#include "protocol/supervisor_channels.h"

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

// The pointer array execve takes. Its type is not const only for historical reasons: it
// writes to none of the strings, so they are passed as they are, not copied (a batch's arguments
// are every name it runs).
std::vector<char*> pointers(const std::vector<std::string>& strings) {
  std::vector<char*> out;
  out.reserve(strings.size() + 1);
  for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
  out.push_back(nullptr);
  return out;
}

void close_pair(int (&fds)[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

// With velk-ci started without a standard descriptor, a pipe may get its number; the child puts
// its pipes on 0 to 2, and must not overwrite one with another.
void above_stdio(int& fd) {
  if (fd > STDERR_FILENO) return;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return;
  ::close(fd);
  fd = moved;
}

// Where to look for `program`, as execvp does: itself when it holds a slash, else in each folder
// of PATH (the current one for an empty entry). Made ready before the child exists, since the
// child must allocate nothing.
std::vector<std::string> exec_paths(const std::string& program) {
  if (program.empty() || program.find('/') != std::string::npos) return {program};
  const char* path = std::getenv("PATH");
  const std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
  std::vector<std::string> out;
  std::size_t begin = 0;
  while (true) {
    const std::size_t colon = std::min(folders.find(':', begin), folders.size());
    const std::string_view folder = folders.substr(begin, colon - begin);
    out.push_back(folder.empty() ? program : std::string(folder) + "/" + program);
    if (colon == folders.size()) break;
    begin = colon + 1;
  }
  return out;
}

// What the child needs between its birth and exec.
struct Launch {
  char* const* paths;  // to try in turn
  char* const* argv;
  char* const* envp;
  const int* inherited;  // close-on-exec here; opened to the runner by the child
  std::size_t inherited_count;
  int out_fd;
  int err_fd;
  int report_fd;  // why exec failed goes here
  pid_t parent;
  sigset_t mask;  // the parent's signal mask, for the runner
};

[[noreturn]] void give_up(const Launch& launch, int error) {
  [[maybe_unused]] const ssize_t written = ::write(launch.report_fd, &error, sizeof error);
  ::_exit(127);
}

// The child, until exec: it shares velk-ci's memory (vfork), so it calls only what is
// async-signal-safe, and writes nothing but its own descriptors and the error it reports.
[[noreturn]] void become_runner(const Launch& launch) {
  // A handler of velk-ci's must not run here; exec would reset them anyway.
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action {};
    if (::sigaction(number, nullptr, &action) != 0) continue;
    const bool ignored = action.sa_handler == SIG_IGN && number != SIGPIPE;
    if (ignored || action.sa_handler == SIG_DFL) continue;
    // SIGPIPE is velk-ci's to ignore, not the runner's.
    action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(number, &action, nullptr);
  }
  // A process group of its own, so that a kill also reaches what it starts.
  if (::setpgid(0, 0) != 0) give_up(launch, errno);
  // The runner dies with velk-ci, whatever kills velk-ci. The signal comes when the thread that
  // started the child ends, not the process: velk-ci starts its children from its one thread.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) give_up(launch, errno);
  // velk-ci died before the death signal was set: there is no one to run for.
  if (::getppid() != launch.parent) ::_exit(127);
  // Before the runner runs any code of its own, so that nothing it starts escapes the watcher.
  announce_child(::getpid());
  const int null = ::open("/dev/null", O_RDONLY);
  if (null < 0) give_up(launch, errno);
  if (null != STDIN_FILENO) {
    if (::dup2(null, STDIN_FILENO) < 0) give_up(launch, errno);
    ::close(null);
  }
  if (::dup2(launch.out_fd, STDOUT_FILENO) < 0 || ::dup2(launch.err_fd, STDERR_FILENO) < 0) {
    give_up(launch, errno);
  }
  // The child has a table of descriptors of its own: this opens the channels to the runner alone.
  for (std::size_t i = 0; i < launch.inherited_count; ++i) {
    if (::fcntl(launch.inherited[i], F_SETFD, 0) != 0) give_up(launch, errno);
  }
  ::pthread_sigmask(SIG_SETMASK, &launch.mask, nullptr);
  bool denied = false;
  int error = 0;
  for (char* const* path = launch.paths; *path != nullptr && error == 0; ++path) {
    ::execve(*path, launch.argv, launch.envp);
    switch (errno) {
      case EACCES:
        denied = true;
        break;
      case ENOENT:
      case ENOTDIR:
      case ESTALE:
      case ENODEV:
      case ETIMEDOUT:
        break;
      default:
        error = errno;
    }
  }
  give_up(launch, error != 0 ? error : denied ? EACCES : ENOENT);
}

// vfork, not fork: velk-ci may hold gigabytes by the time a runner restarts, whose page tables a
// fork would copy. The parent waits until the child has exec'd or ended.
pid_t launch_child(const Launch& launch) {
  const pid_t pid = ::vfork();
  if (pid == 0) become_runner(launch);
  return pid;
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
  start_child_watch();
  int out_pipe[2];
  int err_pipe[2];
  int event_pipe[2] = {-1, -1};
  // Where the child reports why it could not exec: it closes on exec, so nothing read means
  // the runner runs.
  int report_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    close_pair(out_pipe);
    return std::nullopt;
  }
  if (::pipe2(report_pipe, O_CLOEXEC) != 0) {
    error = std::strerror(errno);
    close_pair(out_pipe);
    close_pair(err_pipe);
    return std::nullopt;
  }
  if (extras.event_channel && !open_event_pipe(event_pipe)) {
    error = std::strerror(errno);
    close_pair(out_pipe);
    close_pair(err_pipe);
    close_pair(report_pipe);
    return std::nullopt;
  }
  // A runner streams its events and a check's output of megabytes through these pipes: with room
  // for a megabyte rather than the default 64 KiB, it seldom waits for velk-ci to read, nor
  // velk-ci for it. Where the system allows less, the default stays.
  ::fcntl(out_pipe[0], F_SETPIPE_SZ, 1 << 20);
  if (event_pipe[0] >= 0) ::fcntl(event_pipe[0], F_SETPIPE_SZ, 1 << 20);
  above_stdio(out_pipe[1]);
  above_stdio(err_pipe[1]);
  above_stdio(report_pipe[1]);

  std::vector<std::string> env_entries = extra_env;
  if (event_pipe[1] >= 0) {
    env_entries.push_back(std::string(velk::kEventChannelVariable) + "=" +
                          std::to_string(event_pipe[1]));
  }
  const std::vector<std::string> env = merged_environment(env_entries);
  const std::vector<std::string> paths = exec_paths(argv.empty() ? "" : argv.front());
  // The channels meant for this child alone: close-on-exec here, so that no other child started
  // meanwhile holds them, and opened to this one by the child itself before exec.
  std::vector<int> inherited = extras.inherited;
  if (event_pipe[1] >= 0) inherited.push_back(event_pipe[1]);
  std::vector<char*> arg_pointers = pointers(argv);
  std::vector<char*> env_pointers = pointers(env);
  std::vector<char*> path_pointers = pointers(paths);
  Launch launch{path_pointers.data(), arg_pointers.data(),
                env_pointers.data(),  inherited.data(),
                inherited.size(),     out_pipe[1],
                err_pipe[1],          report_pipe[1],
                ::getpid(),           {}};
  // Until the child has dropped velk-ci's handlers, no signal may reach it: a handler would run
  // in velk-ci's memory. The child restores this mask before exec.
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &launch.mask);
  const pid_t pid = launch_child(launch);
  const int spawn_error = errno;
  if (pid > 0) note_child(pid);
  ::pthread_sigmask(SIG_SETMASK, &launch.mask, nullptr);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::close(report_pipe[1]);
  close_fd(event_pipe[1]);
  int exec_error = 0;
  ssize_t got = -1;
  if (pid > 0) {
    do {
      got = ::read(report_pipe[0], &exec_error, sizeof exec_error);
    } while (got < 0 && errno == EINTR);
  }
  ::close(report_pipe[0]);
  if (pid < 0 || got == static_cast<ssize_t>(sizeof exec_error)) {
    error = std::strerror(pid < 0 ? spawn_error : exec_error);
    if (pid > 0) {
      forget_child(pid);
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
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
      reaped_(other.reaped_),
      stop_signal_(other.stop_signal_) {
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
// A stopped process wakes no poll; a wait looks for the stop this often.
constexpr int kStopCheckMs = 250;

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
  if (!reaped_) {
    const int check_ms = pid_fd_ < 0 ? kEndCheckMs : kStopCheckMs;
    if (timeout_ms < 0 || timeout_ms > check_ms) timeout_ms = check_ms;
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

ChildProcess::Status ChildProcess::status() {
  stop_signal_ = 0;
  if (pid_ <= 0 || reaped_) return Status::Ended;
  siginfo_t info{};
  // One call tells both, so that looking for a stop costs nothing on the way.
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WSTOPPED | WNOHANG | WNOWAIT) !=
      0) {
    return errno == ECHILD ? Status::Ended : Status::Running;
  }
  if (info.si_pid == 0) return Status::Running;
  if (info.si_code == CLD_STOPPED) {
    stop_signal_ = info.si_status;
    return Status::Stopped;
  }
  return Status::Ended;
}

void ChildProcess::kill() {
  if (pid_ <= 0 || reaped_) return;
  ::kill(-pid_, SIGKILL);
  // A check may have moved the process out of its group: the group is then gone or holds only
  // what it started. The process is not reaped, so its number is still its own.
  ::kill(pid_, SIGKILL);
}

ExitState ChildProcess::wait() {
  if (pid_ <= 0 || reaped_) return {};
  forget_child(pid_);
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
