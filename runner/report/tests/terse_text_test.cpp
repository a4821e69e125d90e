#include "runner/report/terse_text.h"

#include <gtest/gtest.h>

#include <optional>

#include "runner/report/tests/writer_test_support.h"
#include "runner/run/run_counters_update.h"

namespace velk::testing {
namespace {

TEST(TerseText, ProgressCountAndFailureHead) {
  EXPECT_EQ(progress_count(87, 100), " 87/100\n");
  EXPECT_EQ(failure_line_head(check("a::b").right_filled()), "a::b --- ");
}

TEST(TerseText, SingleIgnoredNote) {
  const auto ignored_run = [](const TestDescriptor& only) {
    RunCounters counters;
    velk::count_result(counters, result(only, TestOutcome::ignored()));
    return counters;
  };
  EXPECT_EQ(single_ignored_note(1, ignored_run(check("a").ignored("slow"))),
            "test: a, ignore_message: slow\n\n");
  EXPECT_EQ(single_ignored_note(1, ignored_run(check("a").ignored())), std::nullopt);
  EXPECT_EQ(single_ignored_note(2, ignored_run(check("a").ignored("slow"))), std::nullopt);
  EXPECT_EQ(single_ignored_note(1, RunCounters{}), std::nullopt);
}

}  // namespace
}  // namespace velk::testing
