#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "text/environment.h"

namespace velk {

// The setting that gives check threads another stack size, in bytes.
inline constexpr std::string_view kStackSizeVariable = "VELK_MIN_STACK";
inline constexpr std::size_t kDefaultStackSize = 2 * 1024 * 1024;

// Why a stack size setting cannot be used: the message of the fault report that ends the process.
struct StackSizeError {
  std::string message;
};

// The stack size of check threads from the setting's value (nothing when it is not set): the
// default when unset; a number of bytes (digits, an optional leading "+", within 64 bits), raised
// to `minimum` when below it. Any other value is an error that names the setting.
std::variant<std::size_t, StackSizeError> parse_check_stack_size(
    std::optional<std::string_view> value, std::size_t minimum);

// The smallest stack a check thread runs on: what the system needs to start a thread at all, and
// what the runner itself uses on every check thread.
std::size_t minimum_check_stack_size();

// The stack size for a run's check threads from the process's setting. A malformed value ends the
// process through the runtime fault report (velk::abort) naming the setting. So does a size that
// no thread can get: the runner takes a refused thread for the system's thread limit and runs the
// check on the main thread instead, so such a size would otherwise quietly run every check there,
// on a stack of another size. It is reported rather than capped, since any cap would give the
// checks a stack they did not ask for; how much a thread can get depends on the machine's memory
// and limits, so a thread with that stack is started once to find out.
std::size_t check_stack_size(const Environment& env);

}  // namespace velk
