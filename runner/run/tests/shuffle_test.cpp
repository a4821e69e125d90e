#include "runner/run/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>

namespace velk {
namespace {

// Names that outlive every view of them taken by the tests.
std::vector<std::string_view> numbered(std::size_t n) {
  static std::deque<std::string> storage;
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < n; ++i)
    names.push_back(storage.emplace_back("check_" + std::to_string(i)));
  return names;
}

TEST(Shuffle, IsAPermutationThatDependsOnlyOnSeedAndNames) {
  const std::vector<std::string_view> names = numbered(20);
  const std::vector<std::size_t> order = shuffled_positions(42, names);
  EXPECT_EQ(order, shuffled_positions(42, names));
  EXPECT_NE(order, shuffled_positions(43, names));
  std::vector<std::size_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i);
  // A different selection of names gives a different order for the same seed.
  std::vector<std::string_view> renamed = names;
  renamed[0] = "renamed";
  EXPECT_NE(order, shuffled_positions(42, renamed));
}

// Pins the hash functions: the order must be the same on every machine and in every version.
TEST(Shuffle, KnownValues) {
  EXPECT_EQ(fnv1a_digest({}), 0xcbf29ce484222325ULL);
  EXPECT_EQ(fnv1a_digest({"a"}), 0x089be207b544f1e4ULL);
  EXPECT_EQ(splitmix64(0), 0xe220a8397b1dcdafULL);
  EXPECT_EQ(shuffled_positions(42, numbered(5)), (std::vector<std::size_t>{2, 4, 3, 0, 1}));
}

// A run shuffles its checks where they are; they must end in the order the permutation gives.
TEST(Shuffle, ShufflingInPlaceFollowsThePermutation) {
  const std::vector<std::string_view> names = numbered(50);
  for (const std::uint64_t seed : {0ULL, 42ULL, 0xffffffffffffffffULL}) {
    std::vector<std::string_view> shuffled = names;
    shuffle_by_seed(seed, fnv1a_digest(names), shuffled.size(),
                    [&](std::size_t i, std::size_t j) { std::swap(shuffled[i], shuffled[j]); });
    const std::vector<std::size_t> order = shuffled_positions(seed, names);
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(shuffled[i], names[order[i]]) << i;
  }
}

TEST(Shuffle, SpreadsEveryNameOverEveryPosition) {
  const std::vector<std::string_view> names = numbered(4);
  std::size_t seen[4][4] = {};
  for (std::uint64_t seed = 0; seed < 4000; ++seed) {
    const std::vector<std::size_t> order = shuffled_positions(seed, names);
    for (std::size_t pos = 0; pos < 4; ++pos) ++seen[order[pos]][pos];
  }
  for (auto& row : seen) {
    for (const std::size_t count : row) EXPECT_NEAR(static_cast<double>(count), 1000.0, 150.0);
  }
}

}  // namespace
}  // namespace velk
