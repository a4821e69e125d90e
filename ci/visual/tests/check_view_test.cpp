#include "ci/visual/check_view.h"

#include <gtest/gtest.h>

#include <string>

#include "ci/visual/tests/sample_runs.h"

namespace velk::visual {
namespace {

TEST(CheckView, TimesFromTheRunStartAndOutputWithWhatTheRunnerReported) {
  CheckRecord crashed = check_at("faults::segfault", CheckOutcome::Crashed, 0.1, 0.25,
                                 "crashed with signal SIGSEGV", "before\nlast");
  crashed.error_output = "fault report\n";
  crashed.crash_report = "thread 'faults::segfault' crashed\n";
  const CheckRecord ended_early = check_at("a::b", CheckOutcome::TimedOut, 0.5, 0.4, "", "out\n");
  const RunRecords run = run_of({crashed, ended_early}, 1.5);

  EXPECT_DOUBLE_EQ(start_seconds(run, crashed), 0.1);
  EXPECT_DOUBLE_EQ(end_seconds(run, crashed), 0.25);
  EXPECT_DOUBLE_EQ(drawn_end(run, ended_early), 0.5) << "never before the start";
  EXPECT_EQ(shown_output(crashed),
            "before\nlast\nfault report\nthread 'faults::segfault' crashed\n");
  EXPECT_EQ(shown_output(ended_early), "out\n");
}

TEST(CheckView, RepetitionsAreNamed) {
  CheckRecord second = check_at("a::b", CheckOutcome::Passed, 0, 0);
  second.repetition = 1;
  RunRecords run = run_of({second});
  EXPECT_EQ(shown_name(run, second), "a::b");
  run.repetitions = 2;
  EXPECT_EQ(shown_name(run, second), "[2/2] a::b");
}

TEST(CheckView, ABenchmarkShowsAsMeasuredAndAnInterruptedCheckAsTimedOut) {
  const struct {
    CheckOutcome outcome;
    const char* word;
  } cases[] = {
      {CheckOutcome::Passed, "passed"},   {CheckOutcome::Measured, "measured"},
      {CheckOutcome::Failed, "failed"},   {CheckOutcome::Ignored, "ignored"},
      {CheckOutcome::Crashed, "crashed"}, {CheckOutcome::TimedOut, "timed out"},
      {CheckOutcome::NotRun, "not run"},  {CheckOutcome::Interrupted, "timed out"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_word(c.outcome), c.word);
}

}  // namespace
}  // namespace velk::visual
