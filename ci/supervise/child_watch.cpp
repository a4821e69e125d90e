#include "ci/supervise/child_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

namespace velk::ci {
namespace {

// velk-ci's end of the watcher's socket; -1 without a watcher.
int g_watch_fd = -1;

// The unreaped children. velk-ci has a runner and at times a lister; a test process a few more.
std::atomic<pid_t> g_unreaped[16];
static_assert(std::atomic<pid_t>::is_always_lock_free);

// A message to the watcher: a pid, positive when the child starts, negative before it is reaped.
void tell_watcher(pid_t message) noexcept {
  if (g_watch_fd < 0) return;
  // Never waits: a watcher that cannot keep up (stopped by someone) must not stop velk-ci.
  [[maybe_unused]] const ssize_t sent =
      ::send(g_watch_fd, &message, sizeof message, MSG_NOSIGNAL | MSG_DONTWAIT);
}

void close_from(int first, int last) noexcept {
  if (first > last) return;
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, static_cast<unsigned>(first), static_cast<unsigned>(last), 0) ==
      0) {
    return;
  }
#endif
  for (int fd = first; fd <= last; ++fd) ::close(fd);
}

// The watcher's whole life, in the child of a fork: only async-signal-safe calls from here on.
[[noreturn]] void watch(int socket_fd, int fd_limit) {
  // A kill of velk-ci's process group (`timeout`, a terminal's Ctrl-C) must leave the watcher.
  ::setpgid(0, 0);
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action {};
    if (::sigaction(number, nullptr, &action) != 0) continue;
    if (action.sa_handler == SIG_IGN || action.sa_handler == SIG_DFL) continue;
    action = {};
    action.sa_handler = SIG_DFL;
    ::sigaction(number, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // It holds nothing of velk-ci's: a reader of velk-ci's output or of a report FIFO sees its end
  // when velk-ci ends, not when the watcher does.
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (null != fd) ::dup2(null, fd);
    }
    if (null > 2) ::close(null);
  }
  close_from(3, socket_fd - 1);
  close_from(socket_fd + 1, fd_limit);

  pid_t watched[64] = {};
  for (;;) {
    pid_t message = 0;
    const ssize_t got = ::recv(socket_fd, &message, sizeof message, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // velk-ci is gone
    if (got != sizeof message || message == 0) continue;
    const pid_t wanted = message > 0 ? 0 : -message;
    for (pid_t& slot : watched) {
      if (slot == wanted) {
        slot = message > 0 ? message : 0;
        break;
      }
    }
  }
  for (const pid_t pid : watched) {
    if (pid <= 0) continue;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
  ::_exit(0);
}

}  // namespace

void start_child_watch() {
  if (g_watch_fd >= 0) return;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
  rlimit files{};
  int fd_limit = 1 << 16;
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    fd_limit = static_cast<int>(std::min<rlim_t>(files.rlim_cur, INT_MAX));
  }
  // No handler of velk-ci's may run in the watcher before it drops them: it would write to
  // velk-ci's own wake pipe.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ends[0]);
    watch(ends[1], fd_limit);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  ::close(ends[1]);
  if (pid < 0) {
    ::close(ends[0]);
    return;
  }
  g_watch_fd = ends[0];
}

void announce_child(pid_t pid) noexcept { tell_watcher(pid); }

void note_child(pid_t pid) noexcept {
  for (std::atomic<pid_t>& slot : g_unreaped) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, pid)) return;
  }
}

void forget_child(pid_t pid) noexcept {
  for (std::atomic<pid_t>& slot : g_unreaped) {
    pid_t known = pid;
    if (slot.compare_exchange_strong(known, 0)) break;
  }
  tell_watcher(-pid);
}

void kill_unreaped_children() noexcept {
  for (const std::atomic<pid_t>& slot : g_unreaped) {
    const pid_t pid = slot.load();
    if (pid <= 0) continue;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
}

}  // namespace velk::ci
