/*
 * Pins how many check names go on one runner command line. A name costs its bytes plus a fixed
 * share per argument, and the budget is what remains after the fixed arguments and the
 * environment.
 */
#include "ci/supervise/argument_batches.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

TEST(ArgumentBatches, TakesTheNamesThatFitAndAlwaysOne) {
  const std::vector<std::string_view> names{"aaaa", "bb", "cccccc"};
  const std::size_t each = argument_cost(0);
  EXPECT_EQ(names_that_fit(names, 1000), 3u);
  EXPECT_EQ(names_that_fit(names, 4 + 2 + 2 * each), 2u);
  // One byte short of 4 + 2 + 2 * each, "bb" no longer fits. Even a budget of 0 takes one name, so
  // splitting a non-empty list always advances.
  EXPECT_EQ(names_that_fit(names, 4 + 2 + 2 * each - 1), 1u);
  EXPECT_EQ(names_that_fit(names, 0), 1u);
  EXPECT_EQ(names_that_fit({}, 1000), 0u);
}

TEST(ArgumentBatches, TenThousandNamesFitTheSystemsLimitInOneRun) {
  std::vector<std::string> names;
  for (int i = 0; i < 10000; ++i) names.push_back("many::check_" + std::to_string(10000 + i));
  const std::vector<std::string_view> views(names.begin(), names.end());
  const std::vector<std::string> fixed{"runner", "-Z", "unstable-options"};
  const std::size_t budget = name_budget(fixed, std::vector<std::string>{"PATH=/usr/bin"});
  EXPECT_EQ(names_that_fit(views, budget), names.size());
  // And a budget less than the names need splits them.
  EXPECT_LT(names_that_fit(views, budget / 100), names.size());
}

}  // namespace
}  // namespace velk::ci
