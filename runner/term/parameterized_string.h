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
// other text, as delays are the business of whoever sends the bytes.
Expansion expand_parameterized(std::string_view capability,
                               std::span<const TermParameter> parameters, StaticVariables& statics);

}  // namespace velk
