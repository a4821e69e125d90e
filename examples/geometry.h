#pragma once

#include <cstdint>
#include <stdexcept>

namespace geometry {

struct Rectangle {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

inline std::uint64_t area(const Rectangle& r) { return r.width * r.height; }
inline std::uint64_t perimeter(const Rectangle& r) { return 2 * (r.width + r.height); }

// Circumference of a circle, in whole units, rounded down.
inline std::uint64_t circumference(std::uint64_t radius) { return radius * 314159 / 50000; }

// A square with the given side; a negative side is refused.
inline Rectangle square(std::int64_t side) {
  if (side < 0) throw std::invalid_argument("a side cannot be negative");
  const auto length = static_cast<std::uint64_t>(side);
  return {length, length};
}

// Rectangles drawn so far, in order.
class Canvas {
 public:
  void draw(const Rectangle& r) {
    covered_ += area(r);
    ++shapes_;
  }
  std::uint64_t covered() const { return covered_; }
  int shapes() const { return shapes_; }

 private:
  std::uint64_t covered_ = 0;
  int shapes_ = 0;
};

}  // namespace geometry
