#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velk::ci {

// What one argument costs in the kernel's limit on a new program's arguments and environment:
// its bytes, its terminating zero and its pointer.
constexpr std::size_t argument_cost(std::size_t length) { return length + 1 + sizeof(char*); }

// The room left for check names when a program is started with `fixed_args` and `env`: the
// system's limit (ARG_MAX) less what those take and a margin for the kernel's own bookkeeping.
std::size_t name_budget(std::span<const std::string> fixed_args, std::span<const std::string> env);

// How many of the leading `names` fit in `budget` bytes of arguments; at least one, so that a
// name too long for any budget still gets its run (and its error) rather than stalling.
std::size_t names_that_fit(std::span<const std::string_view> names, std::size_t budget);

}  // namespace velk::ci
