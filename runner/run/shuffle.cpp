/*
 * Turns a list of names into one digest and, with a seed, into a repeatable order of their
 * positions.
 */
#include "runner/run/shuffle.h"

#include <numeric>
#include <utility>

namespace velk {

void NameDigest::add(std::string_view name) {
  const auto mix = [this](unsigned char byte) {
    hash_ ^= byte;
    hash_ *= 0x100000001b3ULL;
  };
  for (const char c : name) mix(static_cast<unsigned char>(c));
  // XOR with 0 leaves the hash as it is, but the multiplication still runs, so even an empty name
  // takes a step.
  mix(0);
}

std::uint64_t fnv1a_digest(const std::vector<std::string_view>& names) {
  NameDigest digest;
  for (const std::string_view name : names) digest.add(name);
  return digest.value();
}

std::uint64_t splitmix64(std::uint64_t value) {
  std::uint64_t z = value + 0x9e3779b97f4a7c15ULL;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::vector<std::size_t> shuffled_positions(std::uint64_t seed,
                                            const std::vector<std::string_view>& names) {
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The exchanges act on the positions 0, 1, 2 and so on; the names stay where they are.
  shuffle_by_seed(seed, fnv1a_digest(names), order.size(),
                  [&](std::size_t i, std::size_t j) { std::swap(order[i], order[j]); });
  return order;
}

}  // namespace velk
