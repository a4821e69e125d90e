#include "ci/supervise/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace velk::ci {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the supervisor's thread; lock-free, as a handler needs.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int g_pipe[2] = {-1, -1};

extern "C" void on_interruption(int number) {
  const int saved_errno = errno;
  int expected = 0;
  g_signal.compare_exchange_strong(expected, number);
  const char byte = 1;
  // Non-blocking: a full pipe already wakes the reader.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

void watch_for_interruption() {
  if (g_pipe[0] >= 0) return;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = on_interruption;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep the supervisor's own reads and writes simple; its waits on the runner
  // watch the pipe.
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) {
    // A signal ignored from the start stays ignored: a shell starts background commands with
    // SIGINT ignored, nohup with SIGHUP.
    struct sigaction inherited {};
    if (::sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    ::sigaction(number, &action, nullptr);
  }
}

int interruption_fd() { return g_pipe[0]; }

int interrupting_signal() { return g_signal.load(); }

void end_by_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  // Only if the signal could not end the process.
  ::_exit(128 + signal);
}

}  // namespace velk::ci
