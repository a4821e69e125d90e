#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "runner/platform/wake_word.h"

namespace velk {

// Check threads announce here, by id, that their result is ready; the controlling thread takes
// the ids in the order the threads claimed their places. Room for `capacity` announcements is
// made up front, so announcing never allocates or locks on a check's thread, and costs a system
// call only when the controlling thread sleeps.
class CompletionQueue {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CompletionQueue(std::size_t capacity);

  void push(std::size_t id);

  std::size_t pop() { return *pop_until(std::nullopt); }
  // An id, or nothing when `deadline` passed first.
  std::optional<std::size_t> pop_until(std::optional<Clock::time_point> deadline);

 private:
  static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);

  std::unique_ptr<std::atomic<std::size_t>[]> ids_;
  std::atomic<std::size_t> claimed_{0};
  std::size_t next_ = 0;  // the controlling thread's alone
  WakeWord arrivals_;     // changes with every announcement
  std::atomic<bool> sleeping_{false};
};

}  // namespace velk
