#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::ci {

// A running check as the runner described it when asked before a kill (VELK_HANG_REPORT_FD):
// what it printed so far and where its thread was.
struct HungCheck {
  std::string name;
  std::string output;  // empty with capture off
  std::string stack;   // "stack backtrace:\n..." as in fault reports; empty when not sampled

  friend bool operator==(const HungCheck&, const HungCheck&) = default;
};

// The runner's answer: per check "hung {name size} {output size} {stack size}\n" and the three,
// then "end\n". Nothing while the answer is incomplete or not of that form.
std::optional<std::vector<HungCheck>> read_hang_answer(std::string_view text);

}  // namespace velk::ci
