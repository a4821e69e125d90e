#include "ci/model/shard_selection.h"

#include <velk/velk.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace velk::ci {
namespace {

VELK_CHECK("ci::model::shard_selection::item_i_goes_to_shard_i_mod_total") {
  const std::vector<int> items{0, 1, 2, 3, 4, 5, 6};
  expect_eq(pick_shard(items, {0, 1}), items);
  expect_eq(pick_shard(items, {0, 3}), std::vector<int>{0, 3, 6});
  expect_eq(pick_shard(items, {1, 3}), std::vector<int>{1, 4});
  expect_eq(pick_shard(items, {2, 3}), std::vector<int>{2, 5});
  // More shards than items: the last shards are empty, and the union is still whole.
  std::vector<int> all;
  for (std::size_t index = 0; index < 10; ++index) {
    VELK_CONTEXT("shard", index);
    const std::vector<int> shard = pick_shard(items, {index, 10});
    expect_le(shard.size(), 1u);
    all.insert(all.end(), shard.begin(), shard.end());
  }
  expect_eq(all, items);
}

}  // namespace
}  // namespace velk::ci
