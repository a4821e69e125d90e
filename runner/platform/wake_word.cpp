/*
 * Sleeps and wakes through the futex system call, and builds a one-way gate on it. A waiter marks
 * the word before it sleeps; the opener swaps in the open value and makes the wake call only if it
 * finds that mark.
 */
#include "runner/platform/wake_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

namespace velk {
namespace {

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
                  std::atomic<std::uint32_t>::is_always_lock_free,
              "the system's wait queue needs the atomic to be the plain word");

std::uint32_t* address(std::atomic<std::uint32_t>& word) {
  return reinterpret_cast<std::uint32_t*>(&word);
}

}  // namespace

void WakeWord::wait(std::uint32_t expected, std::optional<Clock::time_point> deadline) {
  timespec until{};
  if (deadline) {
    // The steady clock is the monotonic one, which is what a bitset wait measures against.
    const auto since =
        std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch());
    until.tv_sec = static_cast<time_t>(since.count() / 1'000'000'000);
    until.tv_nsec = static_cast<long>(since.count() % 1'000'000'000);
    // A time before the clock's epoch would give negative fields, which the kernel rejects; zero
    // is a deadline already passed.
    if (since.count() < 0) until = {};
  }
  syscall(SYS_futex, address(value_), FUTEX_WAIT_BITSET_PRIVATE, expected,
          deadline ? &until : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void WakeWord::wake_one() { syscall(SYS_futex, address(value_), FUTEX_WAKE_PRIVATE, 1); }

void Gate::open() {
  if (word_.value().exchange(kOpen) == kClosedWithSleeper) word_.wake_one();
}

void Gate::wait_until_open() {
  std::uint32_t state = word_.value().load();
  while (state != kOpen) {
    if (state == kClosed && !word_.value().compare_exchange_weak(state, kClosedWithSleeper)) {
      continue;  // `state` now holds what the word held instead
    }
    // The kernel compares the word again before sleeping, so an open() that slips in after the
    // mark makes this return at once instead of losing the wake-up.
    word_.wait(kClosedWithSleeper);
    state = word_.value().load();
  }
}

}  // namespace velk
