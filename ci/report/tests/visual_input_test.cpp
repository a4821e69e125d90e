/*
 * Checks that timeline_input carries a run's records over to the input of the visual writers:
 * outcomes, names, times, joined output and the summary. One test uses a sharded, shuffled run
 * with two failed processes, the other a repeated run with neither shard nor seed.
 */
#include "ci/report/visual_input.h"

#include <gtest/gtest.h>

#include "ci/report/tests/record_fixture.h"

namespace velk::ci {
namespace {

using testing::record;
using testing::run;

TEST(VisualInput, CarriesEachRecordWithTimesFromTheRunStart) {
  CheckRecord crashed = record(1, "faults::segfault", CheckOutcome::Crashed,
                               "crashed with signal SIGSEGV", "before\nlast", 250);
  // Only the start moves; the finish stays 250 ms after the run's start, which gives the 0.1 and
  // 0.25 seconds expected below.
  crashed.started += std::chrono::milliseconds(100);
  crashed.crash_report = "thread 'faults::segfault' crashed\n";
  // The highest slot of the run. Slots count from zero, so three threads are expected.
  crashed.slot = 2;
  RunRecords records = run({
      record(0, "fixture::passes", CheckOutcome::Passed, "", "", 40),
      crashed,
      record(2, "fixture::ignored", CheckOutcome::Ignored, "slow"),
      record(3, "fixture::late", CheckOutcome::NotRun, "the runner finished without reporting it"),
      record(4, "fixture::hangs", CheckOutcome::TimedOut, "timed out after 1s", "", 1000),
      record(5, "fixture::fails", CheckOutcome::Failed, "boom", "out\n", 5),
  });
  // The fixture has already made room for two processes, so they are assigned by index.
  records.processes[0] = {0, 6, {}, {}, "killed by signal SIGSEGV"};
  records.processes[1] = {1, 1, {}, {}, "exit status 101"};

  const visual::TimelineInput input = timeline_input(records, {{1, 3}, 77u});
  // Ends the test on a wrong size, because the loop below indexes six entries.
  ASSERT_EQ(input.checks.size(), 6u);
  const visual::CheckOutcome expected[] = {
      visual::CheckOutcome::Passed, visual::CheckOutcome::Crashed,  visual::CheckOutcome::Ignored,
      visual::CheckOutcome::NotRun, visual::CheckOutcome::TimedOut, visual::CheckOutcome::Failed,
  };
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(input.checks[i].outcome, expected[i]) << i;
    EXPECT_EQ(input.checks[i].name, records.checks[i].name);
    EXPECT_EQ(input.checks[i].message, records.checks[i].message);
  }
  EXPECT_DOUBLE_EQ(input.checks[1].start_seconds, 0.1);
  EXPECT_DOUBLE_EQ(input.checks[1].end_seconds, 0.25);
  // The output lacks a final newline, so one is put in before the crash report.
  EXPECT_EQ(input.checks[1].output, "before\nlast\nthread 'faults::segfault' crashed\n");
  EXPECT_EQ(input.checks[5].output, "out\n");
  EXPECT_DOUBLE_EQ(input.summary.wall_seconds, 1.5);
  EXPECT_EQ(input.summary.threads, 3u);
  ASSERT_TRUE(input.summary.shard.has_value());
  EXPECT_EQ(input.summary.shard->index, 1u);
  EXPECT_EQ(input.summary.shard->total, 3u);
  EXPECT_EQ(input.summary.seed, 77u);
  // The two processes cover both the plural and the singular wording.
  EXPECT_EQ(
      input.summary.incidents,
      (std::vector<std::string>{"runner process 1 of 2 (6 checks asked) killed by signal SIGSEGV",
                                "runner process 2 of 2 (1 check asked) exit status 101"}));
}

TEST(VisualInput, RepetitionsAreNamedAndAnUnshardedRunHasNoShard) {
  CheckRecord second = record(0, "a::b", CheckOutcome::Passed);
  // Repetitions count from zero in the records and from one in the names.
  second.repetition = 1;
  const visual::TimelineInput input =
      timeline_input(run({record(0, "a::b", CheckOutcome::Passed), second}, 2), {});
  EXPECT_EQ(input.checks[0].name, "[1/2] a::b");
  EXPECT_EQ(input.checks[1].name, "[2/2] a::b");
  EXPECT_FALSE(input.summary.shard.has_value());
  EXPECT_FALSE(input.summary.seed.has_value());
  // Neither record is given a slot, so both sit in the first one.
  EXPECT_EQ(input.summary.threads, 1u);
}

}  // namespace
}  // namespace velk::ci
