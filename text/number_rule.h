#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <variant>

namespace velk {

// Why a text is not a number. The reasons are shown to users inside error and fault messages.
enum class NumberError { Empty, InvalidDigit, TooLarge };

std::string_view number_error_reason(NumberError error);

// Reads an unsigned number the strict way the command line and the environment settings share:
// an optional single leading "+", then one or more ASCII digits and nothing else, at most `max`.
// Characters are judged from left to right, so the first problem met decides the reason.
std::variant<std::uint64_t, NumberError> read_number(
    std::string_view text, std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

// The same without the sign: one or more ASCII digits and nothing else, at most `max`. For
// counts that velk-ci reads, where a "+" is refused.
std::variant<std::uint64_t, NumberError> read_digits(
    std::string_view text, std::uint64_t max = std::numeric_limits<std::uint64_t>::max());

}  // namespace velk
