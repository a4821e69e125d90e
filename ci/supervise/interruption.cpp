#include "ci/supervise/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "ci/supervise/child_watch.h"

namespace velk::ci {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler, read by the supervisor's thread; lock-free, as a handler needs.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
int g_pipe[2] = {-1, -1};

// How deep in writes that may block (WriteThatMayBlock) velk-ci is, and whether the alarm that
// ends such a write is set.
std::atomic<int> g_writing{0};
std::atomic<bool> g_alarm_set{false};

// The write's grace starts once: a second signal does not extend it.
void start_write_grace() {
  if (!g_alarm_set.exchange(true)) ::alarm(kBlockedWriteGrace);
}

extern "C" void on_interruption(int number) {
  const int saved_errno = errno;
  int expected = 0;
  g_signal.compare_exchange_strong(expected, number);
  const char byte = 1;
  // Non-blocking: a full pipe already wakes the reader.
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  // The main line may be stuck in a write, deaf to the pipe.
  if (g_writing.load() > 0) start_write_grace();
  errno = saved_errno;
}

extern "C" void on_alarm(int number, siginfo_t* info, void*) {
  // Someone else's SIGALRM ends velk-ci as it always did.
  const bool ours = info != nullptr && info->si_code == SI_KERNEL;
  const int signal = g_signal.load();
  if (ours && (g_writing.load() == 0 || signal == 0)) return;
  kill_unreaped_children();
  end_by_signal(ours ? signal : number);
}

}  // namespace

WriteThatMayBlock::WriteThatMayBlock() {
  g_writing.fetch_add(1);
  if (g_signal.load() != 0) start_write_grace();
}

WriteThatMayBlock::~WriteThatMayBlock() {
  if (g_writing.fetch_sub(1) == 1 && g_alarm_set.exchange(false)) ::alarm(0);
}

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
  struct sigaction alarm_action {};
  alarm_action.sa_sigaction = on_alarm;
  sigemptyset(&alarm_action.sa_mask);
  alarm_action.sa_flags = SA_SIGINFO | SA_RESTART;
  ::sigaction(SIGALRM, &alarm_action, nullptr);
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
