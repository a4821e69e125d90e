#include "runner/platform/completion_queue.h"

namespace velk {

CompletionQueue::CompletionQueue(std::size_t capacity)
    : ids_(std::make_unique<std::atomic<std::size_t>[]>(capacity)) {
  for (std::size_t i = 0; i < capacity; ++i) ids_[i].store(kEmpty, std::memory_order_relaxed);
}

// The announcement and the sleeper's flag are sequentially consistent: either the pusher sees
// the controlling thread's flag and wakes it, or the controlling thread, having raised its flag,
// sees the announcement and does not sleep. The system's wait compares the word as it goes to
// sleep, so a wake that comes first is not lost either.
void CompletionQueue::push(std::size_t id) {
  const std::size_t place = claimed_.fetch_add(1);
  ids_[place].store(id);
  arrivals_.value().fetch_add(1);
  if (sleeping_.load()) arrivals_.wake_one();
}

std::optional<std::size_t> CompletionQueue::pop_until(std::optional<Clock::time_point> deadline) {
  while (true) {
    if (const std::size_t id = ids_[next_].load(); id != kEmpty) {
      ++next_;
      return id;
    }
    if (deadline && Clock::now() >= *deadline) return std::nullopt;
    const std::uint32_t seen = arrivals_.value().load();
    sleeping_.store(true);
    if (ids_[next_].load() == kEmpty) arrivals_.wait(seen, deadline);
    sleeping_.store(false);
  }
}

}  // namespace velk
