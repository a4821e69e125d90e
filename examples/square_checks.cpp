// Expectations, exceptions, a table of cases and a fixture.
#include <velk/velk.h>

#include <stdexcept>

#include "geometry.h"

// Expectations report every wrong value, and the check goes on to the end.
VELK_CHECK("geometry::square::sides") {
  const geometry::Rectangle s = geometry::square(3);
  velk::expect_eq(s.width, 3u);
  velk::expect_eq(s.height, 3u, "a square's sides are equal");
}

// assert_throws passes only for the type named (or one derived from it) and returns it.
VELK_CHECK("geometry::square::negative_side") {
  const auto error =
      velk::assert_throws<std::invalid_argument>([] { geometry::square(-1); }, "negative");
  velk::assert_contains(error.what(), "side");
}

// One check per row, named after the row: geometry::square::areas::unit and so on.
struct AreaCase {
  const char* name;
  std::int64_t side;
  std::uint64_t area;
};
constexpr AreaCase kAreas[] = {{"empty", 0, 0}, {"unit", 1, 1}, {"ten", 10, 100}};

VELK_CHECK_CASES("geometry::square::areas", kAreas, [](const AreaCase& row) {
  velk::assert_eq(geometry::area(geometry::square(row.side)), row.area);
});

// A fresh canvas for the body, destroyed after it however the body ends.
VELK_CHECK_F("geometry::canvas::draw", geometry::Canvas, canvas) {
  canvas.draw(geometry::square(2));
  canvas.draw({1, 3});
  velk::expect_eq(canvas.shapes(), 2);
  velk::assert_eq(canvas.covered(), 7u);
}
