#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace velk {

// Check threads announce here, by id, that their result is ready; the controlling thread takes
// the ids in the order they came. Room for every id is reserved up front, so announcing never
// allocates on a check's thread.
class CompletionQueue {
 public:
  explicit CompletionQueue(std::size_t capacity) { ids_.reserve(capacity); }

  void push(std::size_t id) {
    {
      std::lock_guard lock(mutex_);
      ids_.push_back(id);
    }
    arrived_.notify_one();
  }

  std::size_t pop() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return next_ < ids_.size(); });
    return ids_[next_++];
  }

  // An id, or nothing when `deadline` passed first.
  std::optional<std::size_t> pop_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_until(lock, deadline, [&] { return next_ < ids_.size(); })) {
      return std::nullopt;
    }
    return ids_[next_++];
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::size_t> ids_;
  std::size_t next_ = 0;
};

}  // namespace velk
