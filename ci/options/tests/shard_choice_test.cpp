/*
 * Checks how a shard is picked from an explicit option and from two pairs of environment
 * variables. Each check describes an environment as a map, and choose answers the variable lookups
 * of choose_shard from it. One check settles which source wins when several are given; the table
 * of bad shards lists inputs that must give an exact error text and no shard.
 */
#include "ci/options/shard_choice.h"

#include <velk/velk.h>

#include <map>

namespace velk::ci {
namespace {

using Variables = std::map<std::string, std::string>;

// A key missing from the map gives nullopt, while a key mapped to an empty string gives that empty
// string. The two must stay apart: a missing index is reported as not set, an empty one as a bad
// value.
ShardChoice choose(const Variables& env, std::optional<Shard> option = std::nullopt) {
  return choose_shard(option, [&](std::string_view name) -> std::optional<std::string> {
    const auto found = env.find(std::string(name));
    if (found == env.end()) return std::nullopt;
    return found->second;
  });
}

VELK_CHECK("ci::options::shard_choice::takes_the_option_then_test_then_gtest_variables") {
  expect_eq(choose({}).shard, (Shard{0, 1}));
  expect_eq(choose({{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "3"}}).shard, (Shard{3, 4}));
  expect_eq(choose({{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", "1"}}).shard, (Shard{1, 2}));
  // Both pairs are complete and disagree, so 0 of 4 shows that the TEST_ pair is taken whole.
  expect_eq(choose({{"TEST_TOTAL_SHARDS", "4"},
                    {"TEST_SHARD_INDEX", "0"},
                    {"GTEST_TOTAL_SHARDS", "2"},
                    {"GTEST_SHARD_INDEX", "1"}})
                .shard,
            (Shard{0, 4}));
  // A total of x with no index could not give a shard, so getting Shard{2, 3} back shows that the
  // option settles the choice.
  expect_eq(choose({{"TEST_TOTAL_SHARDS", "x"}}, Shard{2, 3}).shard, (Shard{2, 3}));
}

struct BadShardCase {
  const char* name;
  Variables env;
  std::string error;
};

// Half a pair or a bad value is an error.
const BadShardCase kBadShards[] = {
    {"total_without_index",
     {{"TEST_TOTAL_SHARDS", "4"}},
     "TEST_SHARD_INDEX is not set but TEST_TOTAL_SHARDS is"},
    {"gtest_index_without_total",
     {{"GTEST_SHARD_INDEX", "0"}},
     "GTEST_TOTAL_SHARDS is not set but GTEST_SHARD_INDEX is"},
    {"total_zero",
     {{"TEST_TOTAL_SHARDS", "0"}, {"TEST_SHARD_INDEX", "0"}},
     "TEST_TOTAL_SHARDS is `0`, should be a positive integer"},
    {"total_a_word",
     {{"TEST_TOTAL_SHARDS", "four"}, {"TEST_SHARD_INDEX", "0"}},
     "TEST_TOTAL_SHARDS is `four`, should be a positive integer"},
    {"index_equal_to_total",
     {{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "4"}},
     "TEST_SHARD_INDEX is `4`, should be an integer from 0 to 3"},
    {"negative_index",
     {{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", "-1"}},
     "TEST_SHARD_INDEX is `-1`, should be an integer from 0 to 3"},
    {"empty_index",
     {{"TEST_TOTAL_SHARDS", "4"}, {"TEST_SHARD_INDEX", ""}},
     "TEST_SHARD_INDEX is ``, should be an integer from 0 to 3"},
};

VELK_CHECK_CASES("ci::options::shard_choice::error", kBadShards, [](const BadShardCase& c) {
  const ShardChoice choice = choose(c.env);
  expect_eq(choice.shard.has_value(), false);
  expect_eq(choice.error, c.error);
});

}  // namespace
}  // namespace velk::ci
