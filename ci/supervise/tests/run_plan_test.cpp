/*
 * Checks how command line options and the test engine's environment variables are combined into
 * one plan: the listing command with its limits, the supervisor's settings and the report paths.
 * `plan_run` gets the start time and the shuffle seed as arguments, so deadlines and seeds can be
 * compared exactly. A plan is present only when planning succeeded; otherwise `error` holds the
 * reason. `select_checks` then applies the plan to a finished listing, and the last test shows
 * that it also settles `whole_selection`.
 */
#include "ci/supervise/run_plan.h"

#include <gtest/gtest.h>

#include <map>

namespace velk::ci {
namespace {

// An absent variable gives nullopt and one set to "" gives an empty string; the two must stay
// apart, since an empty XML_OUTPUT_FILE is an error and a missing one is not. The lookup refers to
// the parameter, so it is valid only during this call.
EngineEnvironment engine_of(std::map<std::string, std::string, std::less<>> variables) {
  return read_engine_environment([&](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  });
}

// ASSERT_TRUE cannot be used in a function that returns a value, so a parse failure is recorded
// and default options let the test go on.
CiOptions options_of(std::vector<std::string> args) {
  ParsedOptions parsed = parse_ci_options(args);
  EXPECT_TRUE(parsed.options) << parsed.error;
  return parsed.options.value_or(CiOptions{});
}

const Clock::time_point kStart{};

TEST(RunPlan, TheListingIsBoundedByTheCommandLinesTimeout) {
  const PlannedRun planned = plan_run(options_of({"--timeout", "2", "--", "./r", "--skip", "x"}),
                                      engine_of({}), kStart, 7);
  ASSERT_TRUE(planned.plan) << planned.error;
  const RunPlan& plan = *planned.plan;
  EXPECT_EQ(plan.listing.timeout, std::chrono::seconds(2));
  EXPECT_EQ(plan.listing.run_deadline, std::nullopt);
  // The listing flags come right after the runner, before the user's own arguments, so --skip
  // narrows the listing as it does the run.
  const std::vector<std::string> listing{"./r",  "-Z",     "unstable-options", "--format",
                                         "json", "--list", "--skip",           "x"};
  EXPECT_EQ(plan.listing.command, listing);
  EXPECT_EQ(plan.settings.timeout, std::chrono::seconds(2));
  EXPECT_EQ(plan.settings.suite, "r");
}

TEST(RunPlan, TheEnginesTimeLimitBoundsTheListingAndTheRun) {
  const PlannedRun planned =
      plan_run(options_of({"--", "./r"}), engine_of({{"TEST_TIMEOUT", "40"}}), kStart, 7);
  ASSERT_TRUE(planned.plan) << planned.error;
  const RunPlan& plan = *planned.plan;
  // A quarter of the engine's limit per check, and the deadline a tenth before its end.
  EXPECT_EQ(plan.listing.timeout, std::chrono::seconds(10));
  // 40s less a tenth is 36s after the start. Listing and run share this one point in time, so time
  // spent listing is taken from the run.
  EXPECT_EQ(plan.listing.run_deadline, kStart + std::chrono::seconds(36));
  EXPECT_EQ(plan.settings.run_deadline, plan.listing.run_deadline);
  EXPECT_EQ(plan.settings.run_deadline_reason, "the test's time limit (TEST_TIMEOUT=40s) was near");
}

TEST(RunPlan, TheEngineChoosesReportsAndFailFast) {
  const PlannedRun planned = plan_run(options_of({"--shuffle", "--", "./r"}),
                                      engine_of({{"XML_OUTPUT_FILE", "/out/test.xml"},
                                                 {"TEST_UNDECLARED_OUTPUTS_DIR", "/undeclared"},
                                                 {"TESTBRIDGE_TEST_RUNNER_FAIL_FAST", "1"}}),
                                      kStart, 7);
  ASSERT_TRUE(planned.plan) << planned.error;
  const RunPlan& plan = *planned.plan;
  EXPECT_EQ(plan.junit, "/out/test.xml");
  EXPECT_EQ(plan.html, "/undeclared/velk-report.html");
  EXPECT_EQ(plan.trace, "/undeclared/velk-trace.json");
  EXPECT_TRUE(plan.settings.fail_fast);
  // The runner is told as well, besides the supervisor's own setting.
  EXPECT_EQ(plan.settings.run_command.back(), "--fail-fast");
  // --shuffle came without a seed, so the 7 passed to `plan_run` is used.
  EXPECT_EQ(plan.settings.shuffle_seed, 7u);
  // The JUnit document shows passing checks' output.
  EXPECT_TRUE(plan.settings.keep_passing_output);
}

TEST(RunPlan, WrongEngineValuesAreErrors) {
  // One case each for a value that does not parse, a variable missing its partner, and one set but
  // empty.
  const struct {
    std::map<std::string, std::string, std::less<>> variables;
    std::string error;
  } cases[] = {
      {{{"TEST_TIMEOUT", "soon"}},
       "TEST_TIMEOUT is `soon`, should be a positive number of seconds"},
      {{{"TEST_TOTAL_SHARDS", "2"}}, "TEST_SHARD_INDEX is not set but TEST_TOTAL_SHARDS is"},
      {{{"XML_OUTPUT_FILE", ""}}, "XML_OUTPUT_FILE is empty, should be the JUnit document's path"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plan_run(options_of({"--", "./r"}), engine_of(c.variables), kStart, 7).error,
              c.error);
  }
}

TEST(RunPlan, TheEnginesFilterNarrowsTheListingBeforeTheShard) {
  PlannedRun planned = plan_run(
      options_of({"--", "./r", "--skip", "slow"}),
      engine_of(
          {{"TESTBRIDGE_TEST_ONLY", "a"}, {"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "1"}}),
      kStart, 7);
  ASSERT_TRUE(planned.plan) << planned.error;
  const std::vector<ListingEntry> listed{
      {"a::1", "", 0}, {"b::1", "", 0}, {"a::2", "", 0}, {"a::3", "", 0}};
  // The filter leaves a::1, a::2 and a::3, and shard 1 of 2 takes the one at position 1, a::2.
  // Sharding first would take b::1 and a::3 and end with a::3.
  const std::vector<ListingEntry> expected{{"a::2", "", 0}};
  EXPECT_EQ(select_checks(listed, *planned.plan), expected);
  // The user's arguments alone would select more than a::2, so the checks must be named to the
  // runner.
  EXPECT_FALSE(planned.plan->settings.whole_selection);

  PlannedRun whole =
      plan_run(options_of({"--", "./r", "--skip", "slow"}), engine_of({}), kStart, 7);
  ASSERT_TRUE(whole.plan);
  EXPECT_EQ(select_checks(listed, *whole.plan), listed);
  // Nothing was narrowed here, so the user's own arguments stand for the whole selection. This is
  // read after `select_checks`, which takes the plan.
  const std::vector<std::string> selection{"--skip", "slow"};
  EXPECT_EQ(whole.plan->settings.whole_selection, selection);
}

}  // namespace
}  // namespace velk::ci
