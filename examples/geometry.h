#pragma once

#include <cstdint>

namespace geometry {

struct Rectangle {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

inline std::uint64_t area(const Rectangle& r) { return r.width * r.height; }
inline std::uint64_t perimeter(const Rectangle& r) { return 2 * (r.width + r.height); }

// Circumference of a circle, in whole units, rounded down.
inline std::uint64_t circumference(std::uint64_t radius) { return radius * 314159 / 50000; }

}  // namespace geometry
