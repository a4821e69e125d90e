/*
 * Tests that each configurable kind of check gets its own limits and Other a fixed pair.
 */
#include "runner/run/time_limit_for.h"

#include <gtest/gtest.h>

#include <chrono>

namespace velk {
namespace {

using namespace std::chrono_literals;

TEST(TimeLimitFor, LimitByKind) {
  TimeLimits limits;
  // All six values differ, so a mixed-up kind or swapped pair shows up.
  limits.unit = {1ms, 2ms};
  limits.integration = {3ms, 4ms};
  limits.doc_example = {5ms, 6ms};
  EXPECT_EQ(time_limit_for(limits, CheckKind::Unit), (TimeLimit{1ms, 2ms}));
  EXPECT_EQ(time_limit_for(limits, CheckKind::Integration), (TimeLimit{3ms, 4ms}));
  EXPECT_EQ(time_limit_for(limits, CheckKind::DocExample), (TimeLimit{5ms, 6ms}));
  EXPECT_EQ(time_limit_for(limits, CheckKind::Other), (TimeLimit{60s, 120s}));
}

}  // namespace
}  // namespace velk
