#include "runner/platform/stack_sample.h"

#include <execinfo.h>
#include <ucontext.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

namespace velk {
namespace {

constexpr int kMaxFrames = 128;

// The one sample in progress: the thread asked, and where its handler puts the addresses. Set
// aside for the process, so that the handler touches nothing it must allocate.
std::atomic<pthread_t> g_target{};
std::atomic<bool> g_answered{false};
void* g_frames[kMaxFrames];
int g_frame_count = 0;
// Where the thread was when the signal came, from the signal's context: the frames before it are
// the handler's and the signal machinery's (the sanitizers add their own).
std::uintptr_t g_interrupted = 0;
int g_signal = 0;
// Set when a thread did not answer in time: its handler may still write the frames later, so no
// sample after it could be trusted.
bool g_gave_up = false;

// Signal time: only the thread that was asked answers (a late signal after the sampler gave up
// finds another target, or none, and leaves the frames alone).
std::uintptr_t interrupted_at(const void* context) {
  [[maybe_unused]] const auto* user = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  return static_cast<std::uintptr_t>(user->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return static_cast<std::uintptr_t>(user->uc_mcontext.pc);
#else
  return 0;
#endif
}

void on_sample_request(int, siginfo_t*, void* context) {
  const int saved = errno;
  if (!g_answered.load(std::memory_order_acquire) &&
      pthread_equal(g_target.load(std::memory_order_acquire), pthread_self())) {
    g_interrupted = interrupted_at(context);
    g_frame_count = ::backtrace(g_frames, kMaxFrames);
    g_answered.store(true, std::memory_order_release);
  }
  errno = saved;
}

}  // namespace

bool install_stack_sampler() {
  if (g_signal != 0) return true;
  // The unwinder reads the executable's unwind tables on first use; do that here, not in the
  // handler.
  void* warm[4];
  static_cast<void>(::backtrace(warm, 4));
  // A real-time signal nobody else in the process uses; on the thread's alternate stack, since
  // a thread stuck in a deep recursion has no room left on its own.
  const int signal = SIGRTMIN + 4;
  struct sigaction action {};
  action.sa_sigaction = on_sample_request;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(signal, &action, nullptr) != 0) return false;
  g_signal = signal;
  return true;
}

std::vector<std::uintptr_t> sample_thread_stack(pthread_t thread,
                                                std::chrono::milliseconds patience) {
  if (g_signal == 0 || g_gave_up) return {};
  g_answered.store(false, std::memory_order_release);
  g_target.store(thread, std::memory_order_release);
  if (pthread_kill(thread, g_signal) != 0) {
    g_target.store(pthread_t{}, std::memory_order_release);
    return {};
  }
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!g_answered.load(std::memory_order_acquire) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // No answer may start after this; one under way finishes before the flag is seen set.
  g_target.store(pthread_t{}, std::memory_order_release);
  if (!g_answered.load(std::memory_order_acquire)) {
    g_gave_up = true;
    return {};
  }
  int first = 0;
  while (first < g_frame_count &&
         reinterpret_cast<std::uintptr_t>(g_frames[first]) != g_interrupted) {
    ++first;
  }
  if (first == g_frame_count) first = 0;  // not found: every frame, the handler's included
  std::vector<std::uintptr_t> pcs;
  pcs.reserve(static_cast<std::size_t>(g_frame_count - first));
  for (int i = first; i < g_frame_count; ++i) {
    const auto pc = reinterpret_cast<std::uintptr_t>(g_frames[i]);
    // The interrupted instruction is itself the place; the others are return addresses.
    pcs.push_back(pc == g_interrupted ? pc : pc - 1);
  }
  return pcs;
}

}  // namespace velk
