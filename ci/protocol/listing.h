#pragma once

#include <string_view>
#include <vector>

#include "ci/protocol/runner_event.h"

namespace velk::ci {

// The runner's JSON listing: its checks in registry order, and whether the closing line came
// (without it the listing was cut short and cannot be trusted to be whole).
struct Listing {
  std::vector<ListedCheck> checks;
  bool completed = false;
};

Listing read_listing(std::string_view output);

}  // namespace velk::ci
