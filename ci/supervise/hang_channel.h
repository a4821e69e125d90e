#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "protocol/hang_answer.h"

namespace velk::ci {

// The socket over which a runner process, before it is killed for a check that overran its
// time limit, hands over what its running checks printed so far and where each is stuck. The
// runner learns of it from the environment entry; one channel per runner process.
class HangChannel {
 public:
  // Nothing when the system gives no socket pair: runs then go on without hang answers.
  static std::optional<HangChannel> open();

  HangChannel(HangChannel&& other) noexcept;
  HangChannel& operator=(HangChannel&&) = delete;
  HangChannel(const HangChannel&) = delete;
  ~HangChannel();

  // "VELK_HANG_REPORT_FD={descriptor}", for the runner's environment: the runner's end is
  // inherited, at the same number.
  std::string environment_entry() const;

  // Asks and waits up to `patience` for the whole answer; empty when none came in time.
  std::vector<HungCheck> ask(std::chrono::milliseconds patience);

 private:
  HangChannel(int own, int runner) : own_(own), runner_(runner) {}

  int own_ = -1;
  int runner_ = -1;
};

}  // namespace velk::ci
