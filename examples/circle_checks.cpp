/*
 * Brackets a rounded circumference, sets aside an overflowing radius and times the function.
 */
#include <velk/velk.h>

#include "geometry.h"

VELK_CHECK("geometry::circle::circumference") {
  velk::assert_ge(geometry::circumference(10), 62u);
  velk::assert_le(geometry::circumference(10), 63u);
}

VELK_CHECK("geometry::circle::huge_radius", .ignored("overflows; not supported yet")) {
  velk::assert_true(geometry::circumference(std::uint64_t{1} << 62) > 0, "no overflow");
}

VELK_BENCHMARK("geometry::circle::bench_circumference", bencher) {
  std::uint64_t radius = 1;
  // Each result picks the next radius, kept within 1 to 1000.
  bencher.iter([&] { radius = geometry::circumference(radius) % 1000 + 1; });
}
