/*
 * Sorts positions rather than entries, so the listing keeps its order; it must outlive the index
 * unchanged.
 */
#include "ci/supervise/name_index.h"

#include <algorithm>
#include <numeric>

namespace velk::ci {

NameIndex::NameIndex(const std::vector<ListingEntry>& checks)
    : checks_(checks), by_name_(checks.size()) {
  std::iota(by_name_.begin(), by_name_.end(), std::size_t{0});
  // Stable, so the positions of equal names stay ascending and the search lands on the lowest.
  std::stable_sort(by_name_.begin(), by_name_.end(),
                   [&](std::size_t a, std::size_t b) { return checks_[a].name < checks_[b].name; });
}

std::optional<std::size_t> NameIndex::find(std::string_view name) const {
  const auto at = std::lower_bound(
      by_name_.begin(), by_name_.end(), name,
      [&](std::size_t i, std::string_view wanted) { return checks_[i].name < wanted; });
  // The position found may hold a later name.
  if (at == by_name_.end() || checks_[*at].name != name) return std::nullopt;
  return *at;
}

}  // namespace velk::ci
