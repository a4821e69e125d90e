#include "runner/faults/forked_child.h"

#include <pthread.h>

#include <atomic>

#include "runner/faults/check_context.h"

namespace velk {
namespace {

std::atomic<bool> g_forked_child{false};

// Runs in the child, on its only thread, before fork() returns there.
void on_fork_in_child() {
  g_forked_child.store(true);
  set_thread_check_context(nullptr);
}

}  // namespace

bool in_forked_child() noexcept { return g_forked_child.load(std::memory_order_relaxed); }

void watch_forks() {
  static const bool watching = pthread_atfork(nullptr, nullptr, on_fork_in_child) == 0;
  static_cast<void>(watching);
}

}  // namespace velk
