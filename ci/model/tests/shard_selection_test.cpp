#include "ci/model/shard_selection.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velk::ci {
namespace {

TEST(PickShard, ItemIGoesToShardIModTotal) {
  const std::vector<int> items{0, 1, 2, 3, 4, 5, 6};
  EXPECT_EQ(pick_shard(items, {0, 1}), items);
  EXPECT_EQ(pick_shard(items, {0, 3}), (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(pick_shard(items, {1, 3}), (std::vector<int>{1, 4}));
  EXPECT_EQ(pick_shard(items, {2, 3}), (std::vector<int>{2, 5}));
  // More shards than items: the last shards are empty, and the union is still whole.
  std::vector<int> all;
  for (std::size_t index = 0; index < 10; ++index) {
    const std::vector<int> shard = pick_shard(items, {index, 10});
    EXPECT_LE(shard.size(), 1u);
    all.insert(all.end(), shard.begin(), shard.end());
  }
  EXPECT_EQ(all, items);
}

}  // namespace
}  // namespace velk::ci
