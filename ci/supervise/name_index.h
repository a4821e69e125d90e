#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "protocol/listing.h"

namespace velk::ci {

// Finds a check of the shard's listing by its name: the positions sorted by name, searched by
// halves. Of checks listed under one name, the first is found. It takes a few bytes per check,
// where a hash map keyed by copies of the names took a hundred.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<ListingEntry>& checks);

  std::optional<std::size_t> find(std::string_view name) const;

 private:
  const std::vector<ListingEntry>& checks_;
  std::vector<std::size_t> by_name_;
};

}  // namespace velk::ci
