#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ci/model/shard_selection.h"

namespace velk::ci {

// An environment variable's value, or nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view)>;

// The shard, or the message of why the sharding setting is unusable.
struct ShardChoice {
  std::optional<Shard> shard;
  std::string error;
};

// The command line's --shard when given; otherwise TEST_TOTAL_SHARDS and TEST_SHARD_INDEX;
// otherwise GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX; otherwise no sharding. A pair must be
// whole: one variable without the other, a value that is not a count, a total of 0 or an index
// not below the total is an error, since running the wrong checks quietly is worse than failing.
ShardChoice choose_shard(const std::optional<Shard>& from_command_line,
                         const EnvironmentLookup& env);

}  // namespace velk::ci
