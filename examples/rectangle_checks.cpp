/*
 * Checks area and perimeter on small fixed rectangles, including an assertion that is expected to
 * abort.
 */
#include <velk/velk.h>

#include "geometry.h"

VELK_CHECK("geometry::rectangle::area") { velk::assert_eq(geometry::area({3, 4}), 12u); }

VELK_CHECK("geometry::rectangle::perimeter") {
  const geometry::Rectangle square{5, 5};
  velk::assert_eq(geometry::perimeter(square), 20u, "a square has four equal sides");
  velk::assert_lt(geometry::area(square), geometry::perimeter(square) * 2);
}

VELK_CHECK("geometry::rectangle::empty_area_fails", .should_abort("assertion `left > right`")) {
  // The area is 0 * 7 = 0, and 0 > 0 fails.
  velk::assert_gt(geometry::area({0, 7}), 0u);
}
