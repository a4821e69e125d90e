#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velk {

// The FNV-1a digest of a list of names, fed one name at a time, each followed by a separator so
// that ["ab", "c"] and ["a", "bc"] differ.
class NameDigest {
 public:
  void add(std::string_view name);
  std::uint64_t value() const { return hash_; }

 private:
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

std::uint64_t splitmix64(std::uint64_t value);

// The shuffle of `count` items for a seed and the digest of their names: a forward Fisher-Yates
// shuffle driven by SplitMix64, seeded per position with the previous value and the digest. Calls
// `swap(i, j)` for each of its exchanges in turn, so that the items are shuffled where they are.
// Pure: the same seed and names give the same order on every machine.
template <typename Swap>
void shuffle_by_seed(std::uint64_t seed, std::uint64_t digest, std::size_t count, Swap&& swap) {
  std::uint64_t value = seed;
  for (std::size_t i = 0; i < count; ++i) {
    value = splitmix64(value ^ digest);
    swap(i, i + static_cast<std::size_t>(value % (count - i)));
  }
}

// The permutation the shuffle gives for a list of names: position i of the result holds the
// index of the name that goes i-th.
std::vector<std::size_t> shuffled_positions(std::uint64_t seed,
                                            const std::vector<std::string_view>& names);

std::uint64_t fnv1a_digest(const std::vector<std::string_view>& names);

}  // namespace velk
