#pragma once

#include <cstdint>
#include <source_location>

namespace velk {

// Unsigned division that aborts the calling check with "attempt to divide by zero", reported at
// the position of the call, instead of trapping.
std::uint64_t checked_div(std::uint64_t dividend, std::uint64_t divisor,
                          std::source_location location = std::source_location::current());

// base to the power exponent by square and multiply. Every product is checked; an overflow
// aborts with "attempt to multiply with overflow", reported inside this routine. Because every
// squared base is used by a later step, it aborts exactly when the true power exceeds 2^64 - 1.
std::uint64_t checked_pow(std::uint64_t base, std::uint32_t exponent);

}  // namespace velk
