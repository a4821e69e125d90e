#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace velk {

// A 32-bit word that one thread can sleep on until another changes it: the system's own wait
// queue keyed by the word's address, with no lock around it and no system call for a waker when
// nobody sleeps (the caller tracks that). What the word guards is published by the atomic
// operations on it, not by the sleep.
class WakeWord {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WakeWord(std::uint32_t value = 0) : value_(value) {}
  WakeWord(const WakeWord&) = delete;
  WakeWord& operator=(const WakeWord&) = delete;

  std::atomic<std::uint32_t>& value() { return value_; }

  // Sleeps while the word holds `expected`, until woken, `deadline` (none: no limit) or a
  // spurious return; the caller checks the word again either way.
  void wait(std::uint32_t expected, std::optional<Clock::time_point> deadline = std::nullopt);
  // Wakes one thread sleeping on the word.
  void wake_one();

 private:
  std::atomic<std::uint32_t> value_;
};

// Closed until opened, once; a thread that finds it closed sleeps until then. Opening costs a
// system call only when a thread sleeps on it.
class Gate {
 public:
  explicit Gate(bool open = false) : word_(open ? kOpen : kClosed) {}

  void open();
  void wait_until_open();

 private:
  static constexpr std::uint32_t kClosed = 0;
  static constexpr std::uint32_t kOpen = 1;
  static constexpr std::uint32_t kClosedWithSleeper = 2;

  WakeWord word_;
};

}  // namespace velk
