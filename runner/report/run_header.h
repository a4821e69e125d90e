#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velk {

// "\nrunning {n} test(s)\n", with " (shuffle seed: {seed})" before the line feed when the run is
// shuffled, so that a shuffled order can be reproduced from the report alone.
std::string run_header(std::size_t count, std::optional<std::uint64_t> shuffle_seed);

}  // namespace velk
