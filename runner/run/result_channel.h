#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "runner/run/outcome.h"

namespace velk {

// Many check threads send, the controlling thread receives. Shared by pointer with every check
// thread, so a check abandoned by fail-fast can still send after the run has moved on.
class ResultChannel {
 public:
  void send(CheckResult result) {
    {
      std::lock_guard lock(mutex_);
      results_.push_back(std::move(result));
    }
    arrived_.notify_one();
  }

  CheckResult receive() {
    std::unique_lock lock(mutex_);
    arrived_.wait(lock, [&] { return !results_.empty(); });
    return pop();
  }

  // A result, or nothing when `deadline` passed first.
  std::optional<CheckResult> receive_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!arrived_.wait_until(lock, deadline, [&] { return !results_.empty(); })) {
      return std::nullopt;
    }
    return pop();
  }

 private:
  CheckResult pop() {
    CheckResult result = std::move(results_.front());
    results_.pop_front();
    return result;
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<CheckResult> results_;
};

}  // namespace velk
