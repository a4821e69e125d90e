#include "ci/options/shard_choice.h"

#include <gtest/gtest.h>

#include <map>

namespace velk::ci {
namespace {

ShardChoice choose(const std::map<std::string, std::string>& env,
                   std::optional<Shard> option = std::nullopt) {
  return choose_shard(option, [&](std::string_view name) -> std::optional<std::string> {
    const auto found = env.find(std::string(name));
    if (found == env.end()) return std::nullopt;
    return found->second;
  });
}

TEST(ShardChoice, TakesTheOptionThenTestThenGtestVariables) {
  EXPECT_EQ(choose({}).shard, (Shard{0, 1}));
  EXPECT_EQ(choose({{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "3"}}).shard, (Shard{3, 4}));
  EXPECT_EQ(choose({{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "1"}}).shard, (Shard{1, 2}));
  EXPECT_EQ(choose({{"TEST_TOTAL_SHARDS", "4"},
                    {"TEST_SHARD_INDEX", "0"},
                    {"GTEST_TOTAL_SHARDS", "2"},
                    {"GTEST_SHARD_INDEX", "1"}})
                .shard,
            (Shard{0, 4}));
  EXPECT_EQ(choose({{"TEST_TOTAL_SHARDS", "x"}}, Shard{2, 3}).shard, (Shard{2, 3}));
}

TEST(ShardChoice, AHalfPairOrABadValueIsAnError) {
  const struct {
    std::map<std::string, std::string> env;
    std::string error;
  } cases[] = {
      {{{"TEST_TOTAL_SHARDS", "4"}}, "TEST_SHARD_INDEX is not set but TEST_TOTAL_SHARDS is"},
      {{{"GTEST_SHARD_INDEX", "0"}}, "GTEST_TOTAL_SHARDS is not set but GTEST_SHARD_INDEX is"},
      {{{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `0`, should be a positive integer"},
      {{{"TEST_TOTAL_SHARDS", "four"}, {"TEST_SHARD_INDEX", "0"}},
       "TEST_TOTAL_SHARDS is `four`, should be a positive integer"},
      {{{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "4"}},
       "TEST_SHARD_INDEX is `4`, should be an integer from 0 to 3"},
      {{{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "-1"}},
       "TEST_SHARD_INDEX is `-1`, should be an integer from 0 to 3"},
      {{{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", ""}},
       "TEST_SHARD_INDEX is ``, should be an integer from 0 to 3"},
  };
  for (const auto& c : cases) {
    const ShardChoice choice = choose(c.env);
    EXPECT_FALSE(choice.shard.has_value()) << c.error;
    EXPECT_EQ(choice.error, c.error);
  }
}

}  // namespace
}  // namespace velk::ci
