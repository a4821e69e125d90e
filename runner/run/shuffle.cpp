#include "runner/run/shuffle.h"

#include <numeric>
#include <utility>

namespace velk {

std::uint64_t fnv1a_digest(const std::vector<std::string>& names) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  const auto mix = [&](unsigned char byte) {
    hash ^= byte;
    hash *= 0x100000001b3ULL;
  };
  for (const std::string& name : names) {
    for (const char c : name) mix(static_cast<unsigned char>(c));
    mix(0);  // a separator, so that ["ab", "c"] and ["a", "bc"] differ
  }
  return hash;
}

std::uint64_t splitmix64(std::uint64_t value) {
  std::uint64_t z = value + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::vector<std::size_t> shuffled_positions(std::uint64_t seed,
                                            const std::vector<std::string>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const std::uint64_t digest = fnv1a_digest(names);
  std::uint64_t value = seed;
  for (std::size_t i = 0; i < order.size(); ++i) {
    value = splitmix64(value ^ digest);
    const std::size_t j = i + static_cast<std::size_t>(value % (order.size() - i));
    std::swap(order[i], order[j]);
  }
  return order;
}

}  // namespace velk
