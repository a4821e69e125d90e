/*
 * Picks the shard from the first source that says anything, the command line or a pair of
 * variables, and returns either a shard or a message.
 */
#include "ci/options/shard_choice.h"

#include <array>

#include "ci/options/ci_options.h"

namespace velk::ci {

ShardChoice choose_shard(const std::optional<Shard>& from_command_line,
                         const EnvironmentLookup& env) {
  if (from_command_line) return {from_command_line, ""};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kPairs{{
      {"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX"},
      {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"},
  }};
  for (const auto& [total_name, index_name] : kPairs) {
    const std::optional<std::string> total = env(total_name);
    const std::optional<std::string> index = env(index_name);
    // Only a wholly unset pair passes the turn to the next one; a half-set or malformed TEST_ pair
    // is an error even when the GTEST_ pair is good.
    if (!total && !index) continue;
    if (!total || !index) {
      return {std::nullopt, std::string(total ? index_name : total_name) + " is not set but " +
                                std::string(total ? total_name : index_name) + " is"};
    }
    const std::optional<std::uint64_t> total_count = parse_count(*total);
    if (!total_count || *total_count == 0) {
      return {std::nullopt,
              std::string(total_name) + " is `" + *total + "`, should be a positive integer"};
    }
    const std::optional<std::uint64_t> index_count = parse_count(*index);
    // The total is at least 1 here, so the subtraction in the message cannot wrap; with a total of
    // 4, index 4 is refused and the range reads 0 to 3.
    if (!index_count || *index_count >= *total_count) {
      return {std::nullopt, std::string(index_name) + " is `" + *index +
                                "`, should be an integer from 0 to " +
                                std::to_string(*total_count - 1)};
    }
    return {Shard{static_cast<std::size_t>(*index_count), static_cast<std::size_t>(*total_count)},
            ""};
  }
  return {Shard{}, ""};
}

}  // namespace velk::ci
