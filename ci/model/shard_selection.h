#pragma once

#include <cstddef>
#include <utility>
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
// The listing is taken by value and its items moved: a run keeps one copy of every name.
template <typename T>
std::vector<T> pick_shard(std::vector<T> items, Shard shard) {
  if (shard.total == 1) return items;
  std::vector<T> picked;
  picked.reserve(items.size() / shard.total + 1);
  for (std::size_t i = shard.index; i < items.size(); i += shard.total) {
    picked.push_back(std::move(items[i]));
  }
  return picked;
}

}  // namespace velk::ci
