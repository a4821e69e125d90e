#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velk {

// The permutation a seed gives for a list of names: a forward Fisher-Yates shuffle driven by
// SplitMix64, seeded per position with the previous value and an FNV-1a digest of all names.
// Pure: the same seed and names give the same order on every machine.
std::vector<std::size_t> shuffled_positions(std::uint64_t seed,
                                            const std::vector<std::string>& names);

std::uint64_t fnv1a_digest(const std::vector<std::string>& names);
std::uint64_t splitmix64(std::uint64_t value);

}  // namespace velk
