#pragma once

#include <cstddef>
#include <vector>

namespace velk::ci {

// Which shard of how many this process runs; {0, 1} when not sharded.
struct Shard {
  std::size_t index = 0;
  std::size_t total = 1;

  friend bool operator==(const Shard&, const Shard&) = default;
};

// The items of `shard`: item i of the listing belongs to shard i mod total. The order of the
// listing is the registry's, so shards are stable across runs, disjoint, and together whole.
template <typename T>
std::vector<T> pick_shard(const std::vector<T>& items, Shard shard) {
  std::vector<T> picked;
  for (std::size_t i = shard.index; i < items.size(); i += shard.total) picked.push_back(items[i]);
  return picked;
}

}  // namespace velk::ci
