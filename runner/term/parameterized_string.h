#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace velk {

// A parameter of a terminfo string: most capabilities take numbers, a few take texts.
using TermParameter = std::variant<std::int32_t, std::string>;

// The static variables %PA..%PZ / %gA..%gZ, which keep their values from one expansion to the
// next for the same terminal. The dynamic variables a..z start at 0 in every expansion.
struct StaticVariables {
  std::array<std::int32_t, 26> values{};
};

struct ExpansionError {
  std::string message;
};

using Expansion = std::variant<std::string, ExpansionError>;

// Limits that keep a hostile entry from exhausting memory: exceeding one is an expansion error.
inline constexpr std::size_t kMaxFieldWidth = 10000;
inline constexpr std::size_t kMaxStackDepth = 64;
inline constexpr std::size_t kMaxExpansionSize = 65536;

// Expands a parameterized string of the terminfo "%" language. Parameters %p1..%p9 that are not
// given read as the number 0. Padding ("$<5>") is not interpreted here: it is copied like any
// other text, since an expansion may itself produce it; remove_padding takes it out afterwards.
Expansion expand_parameterized(std::string_view capability,
                               std::span<const TermParameter> parameters, StaticVariables& statics);

// The bytes without their padding specifications: "$<" followed by digits, optionally a decimal
// point and one digit, optionally "*" and "/" (each at most once, in either order), and ">".
// Padding asks the terminal driver for a delay and would show as text on a modern terminal.
// Anything else that starts with "$<" is ordinary text and stays.
std::string remove_padding(std::string_view bytes);

}  // namespace velk
