/*
 * Unsigned 64-bit arithmetic that aborts with a message where the plain operators would trap or
 * wrap around.
 */
#include "runner/support/checked_arithmetic.h"

#include "runner/support/abort.h"

namespace velk {
namespace {

std::uint64_t multiply(std::uint64_t a, std::uint64_t b, std::source_location location) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) abort("attempt to multiply with overflow", location);
  return product;
}

}  // namespace

std::uint64_t checked_div(std::uint64_t dividend, std::uint64_t divisor,
                          std::source_location location) {
  if (divisor == 0) abort("attempt to divide by zero", location);
  return dividend / divisor;
}

std::uint64_t checked_pow(std::uint64_t base, std::uint32_t exponent) {
  // The loop ends only at exponent 1, which shifting 0 never reaches.
  if (exponent == 0) return 1;
  const std::source_location here = std::source_location::current();
  std::uint64_t accumulator = 1;
  while (true) {
    // For 3^5 the accumulator becomes 3, the base goes 9, then 81, and the last step returns 3 *
    // 81 = 243.
    if ((exponent & 1) != 0) {
      accumulator = multiply(accumulator, base, here);
      // Returning before the next squaring matters: 2^32 to the power 1 fits, but its unused
      // square would overflow.
      if (exponent == 1) return accumulator;
    }
    exponent >>= 1;
    base = multiply(base, base, here);
  }
}

}  // namespace velk
