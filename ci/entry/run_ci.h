#pragma once

#include <span>
#include <string>

namespace velk::ci {

// Exit statuses of velk-ci.
inline constexpr int kAllPassed = 0;
inline constexpr int kChecksFailed = 1;
inline constexpr int kCannotRun = 2;

// The whole of velk-ci, from its arguments (without the program name) to its exit status.
int run_ci(std::span<const std::string> args);

}  // namespace velk::ci
