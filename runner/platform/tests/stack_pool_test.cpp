#include "runner/platform/stack_pool.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <thread>

#include "runner/faults/crash_report.h"
#include "runner/faults/tests/exhaust_stack.h"
#include "runner/platform/check_thread.h"
#include "runner/platform/thread_name.h"

namespace velk {
namespace {

constexpr std::size_t kKiB = 1024;

TEST(StackPool, HandsOutAStackGivenBackForItsSizeAndNoOther) {
  StackPool pool;
  ThreadStack first;
  ASSERT_EQ(pool.take(256 * kKiB, first), 0);
  EXPECT_GE(first.usable(), 256 * kKiB + StackPool::room_for_thread_data());
  pool.give_back(first);
  EXPECT_EQ(pool.idle(256 * kKiB), 1u);

  ThreadStack other_size;
  ASSERT_EQ(pool.take(512 * kKiB, other_size), 0);
  EXPECT_NE(other_size.low, first.low);
  EXPECT_EQ(pool.idle(256 * kKiB), 1u);

  ThreadStack again;
  ASSERT_EQ(pool.take(256 * kKiB, again), 0);
  EXPECT_EQ(again.low, first.low);
  EXPECT_EQ(pool.idle(256 * kKiB), 0u);
  pool.give_back(again);
  pool.give_back(other_size);
}

// Killed by SIGSEGV, or ended by a sanitizer that caught it first.
bool faulted(int status) {
  return WIFSIGNALED(status) ? WTERMSIG(status) == SIGSEGV : WEXITSTATUS(status) != 0;
}

// Writes one byte at `address`; the process ends there when the page is a guard.
[[noreturn]] void touch_and_exit(std::byte* address) {
  *reinterpret_cast<volatile char*>(address) = 1;
  std::exit(0);
}

TEST(StackPool, GuardPagesLieBelowTheUsablePartAndBelowTheSignalStack) {
  StackPool pool;
  ThreadStack stack;
  ASSERT_EQ(pool.take(64 * kKiB, stack), 0);
  auto* const usable_low = static_cast<std::byte*>(stack.usable_low());
  auto* const signal_low = static_cast<std::byte*>(stack.signal_stack());
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  EXPECT_EQ(signal_low - stack.low, static_cast<std::ptrdiff_t>(page));
  EXPECT_GE(usable_low - signal_low,
            static_cast<std::ptrdiff_t>(ThreadStack::kSignalStackBytes + page));
  EXPECT_EXIT(touch_and_exit(usable_low - 1), faulted, "");
  EXPECT_EXIT(touch_and_exit(signal_low - 1), faulted, "");
  // The signal stack itself is writable from end to end.
  signal_low[0] = std::byte{1};
  signal_low[ThreadStack::kSignalStackBytes - 1] = std::byte{1};
  pool.give_back(stack);
}

// Where a thread's stack lies, as the thread itself sees it.
struct StackSeen {
  void* low = nullptr;
  std::size_t size = 0;
};

StackSeen own_stack() {
  StackSeen seen;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstack(&attr, &seen.low, &seen.size);
    pthread_attr_destroy(&attr);
  }
  return seen;
}

void* record_stack(void* out) {
  *static_cast<StackSeen*>(out) = own_stack();
  return nullptr;
}

// Sizes of its own, so that the process-wide pool holds no stack of theirs from other tests.
constexpr std::size_t kReuseSize = 3 * 1024 * kKiB + 4 * kKiB;
constexpr std::size_t kRefusedSize = 3 * 1024 * kKiB + 8 * kKiB;

struct Blocked {
  StackSeen seen;
  std::atomic<bool> started{false};
  std::atomic<bool> release{false};
};

void* record_stack_and_wait(void* raw) {
  Blocked& blocked = *static_cast<Blocked*>(raw);
  blocked.seen = own_stack();
  blocked.started = true;
  while (!blocked.release) std::this_thread::yield();
  return nullptr;
}

TEST(CheckThread, ReusesTheStackOfAJoinedThreadButNeverOfADetachedOne) {
  StackPool& pool = StackPool::process_wide();
  StackSeen first;
  CheckThread thread;
  ASSERT_EQ(thread.start(kReuseSize, record_stack, &first), 0);
  thread.join();
  EXPECT_EQ(pool.idle(kReuseSize), 1u);
  StackSeen second;
  ASSERT_EQ(thread.start(kReuseSize, record_stack, &second), 0);
  thread.join();
  ASSERT_NE(first.low, nullptr);
  EXPECT_EQ(second.low, first.low);

  // Left to run on by itself, like a check abandoned by fail-fast; static, as it outlives the test.
  static Blocked blocked;
  CheckThread abandoned;
  ASSERT_EQ(abandoned.start(kReuseSize, record_stack_and_wait, &blocked), 0);
  while (!blocked.started) std::this_thread::yield();
  abandoned.detach();
  EXPECT_EQ(blocked.seen.low, first.low);
  EXPECT_EQ(pool.idle(kReuseSize), 0u);

  StackSeen after_detach;
  ASSERT_EQ(thread.start(kReuseSize, record_stack, &after_detach), 0);
  thread.join();
  EXPECT_NE(after_detach.low, first.low);
  EXPECT_EQ(pool.idle(kReuseSize), 1u);
  blocked.release = true;
}

int refuse(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; }

TEST(CheckThread, AThreadTheSystemRefusedGivesItsStackBack) {
  StackPool& pool = StackPool::process_wide();
  CheckThread thread;
  StackSeen unused;
  EXPECT_EQ(thread.start(kRefusedSize, record_stack, &unused, refuse), EAGAIN);
  EXPECT_EQ(pool.idle(kRefusedSize), 1u);
  EXPECT_EQ(thread.start(kRefusedSize, record_stack, &unused, refuse), EAGAIN);
  EXPECT_EQ(pool.idle(kRefusedSize), 1u);
}

// Recurses until the frames below `entry` cover `bytes`, touching every frame on the way down.
std::size_t descend(const char* entry, std::size_t bytes) {
  volatile char frame[512];
  frame[0] = 1;
  const auto* here = static_cast<const char*>(__builtin_frame_address(0));
  std::size_t depth = 0;
  if (static_cast<std::size_t>(entry - here) + sizeof frame < bytes) depth = descend(entry, bytes);
  return depth + 1 + frame[0] - 1;
}

struct Descent {
  std::size_t bytes = 0;
  std::size_t frames = 0;
};

void* descend_from_here(void* raw) {
  Descent& descent = *static_cast<Descent*>(raw);
  descent.frames = descend(static_cast<const char*>(__builtin_frame_address(0)), descent.bytes);
  return nullptr;
}

// The C library keeps a thread's descriptor and thread-local storage at the top of its stack;
// they come on top of the size asked for, not out of it.
TEST(CheckThread, AThreadCanUseAllTheStackItAskedFor) {
  for (const std::size_t size : {64 * kKiB, 256 * kKiB + 12 * kKiB, 2 * 1024 * kKiB}) {
    SCOPED_TRACE(size);
    Descent descent{size, 0};
    CheckThread thread;
    ASSERT_EQ(thread.start(size, descend_from_here, &descent), 0);
    thread.join();
    EXPECT_GT(descent.frames, 0u);
  }
}

struct SignalStackSeen {
  StackSeen stack;
  stack_t alternate{};
};

void* record_signal_stack(void* out) {
  auto& seen = *static_cast<SignalStackSeen*>(out);
  seen.stack = own_stack();
  sigaltstack(nullptr, &seen.alternate);
  return nullptr;
}

// Its size is of this test alone, so the stack is mapped for it.
constexpr std::size_t kSignalStackTestSize = 3 * 1024 * kKiB + 12 * kKiB;

TEST(CheckThread, RunsWithTheSignalStackBelowItsStackAsAlternateStack) {
  SignalStackSeen seen;
  CheckThread thread;
  ASSERT_EQ(thread.start(kSignalStackTestSize, record_signal_stack, &seen), 0);
  thread.join();
  EXPECT_FALSE(seen.alternate.ss_flags & SS_DISABLE);
  EXPECT_EQ(seen.alternate.ss_size, ThreadStack::kSignalStackBytes);
  // Between the two guard pages under the thread's own stack, outside the part it runs on.
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const auto* const stack_low = static_cast<const std::byte*>(seen.stack.low);
  const auto* const signal_low = static_cast<const std::byte*>(seen.alternate.ss_sp);
  EXPECT_LE(signal_low + ThreadStack::kSignalStackBytes + page, stack_low);
  EXPECT_GE(signal_low + ThreadStack::kSignalStackBytes + 2 * page, stack_low);
}

void* overflow_named(void*) {
  set_current_thread_name("pool::recurses");
  velk::test_support::exhaust_stack();
  return nullptr;
}

void* crash_named(void*) {
  set_current_thread_name("pool::crashes");
  raise(SIGBUS);
  return nullptr;
}

// The handler runs on the signal stack: with the thread's own stack used up, nothing else could
// hold its frame. Crashes on a stack that an earlier thread used are reported the same way.
TEST(CheckThreadDeathTest, ACrashOnAPooledStackIsReportedStackOverflowIncluded) {
  struct Case {
    void* (*routine)(void*);
    const char* report;
    int signal;
  };
  const Case cases[] = {
      {overflow_named, "\nthread 'pool::recurses' \\([0-9]+\\) crashed with signal SIGSEGV",
       SIGSEGV},
      {crash_named, "\nthread 'pool::crashes' \\([0-9]+\\) crashed with signal SIGBUS", SIGBUS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    EXPECT_EXIT(
        {
          install_crash_reports();
          CheckThread thread;
          SignalStackSeen before;
          thread.start(256 * kKiB, record_signal_stack, &before);
          thread.join();
          thread.start(256 * kKiB, c.routine, nullptr);
          thread.join();
        },
        testing::KilledBySignal(c.signal), c.report);
  }
}

}  // namespace
}  // namespace velk
