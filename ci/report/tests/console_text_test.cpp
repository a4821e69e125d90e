#include "ci/report/console_text.h"

#include <gtest/gtest.h>

#include "ci/report/tests/record_fixture.h"

namespace velk::ci {
namespace {

using testing::record;
using testing::run;

TEST(ConsoleText, HeaderNamesTheShardAndRepetitionsOnlyWhenThereAreSome) {
  EXPECT_EQ(run_header(1, "suite", {0, 1}, 1), "\nrunning 1 check of suite\n");
  EXPECT_EQ(run_header(9, "suite", {2, 4}, 1),
            "\nrunning 9 checks of suite (shard 2/4, i.e. 3 of 4)\n");
  EXPECT_EQ(run_header(9, "suite", {2, 4}, 3),
            "\nrunning 9 checks of suite (shard 2/4, i.e. 3 of 4, 3 times)\n");
  EXPECT_EQ(run_header(0, "suite", {0, 1}, 2), "\nrunning 0 checks of suite (2 times)\n");
}

TEST(ConsoleText, OneLinePerCheckAndPerRestart) {
  const struct {
    CheckOutcome outcome;
    const char* word;
  } cases[] = {{CheckOutcome::Passed, "ok"},       {CheckOutcome::Measured, "ok"},
               {CheckOutcome::Failed, "FAILED"},   {CheckOutcome::Ignored, "ignored"},
               {CheckOutcome::Crashed, "CRASHED"}, {CheckOutcome::TimedOut, "TIMED OUT"},
               {CheckOutcome::NotRun, "NOT RUN"},  {CheckOutcome::Interrupted, "INTERRUPTED"}};
  for (const auto& c : cases) {
    EXPECT_EQ(check_line(record(0, "a::b", c.outcome), 1),
              std::string("check a::b ... ") + c.word + "\n");
  }
  CheckRecord second = record(0, "a::b", CheckOutcome::Passed);
  second.repetition = 1;
  EXPECT_EQ(check_line(second, 3), "[2/3] check a::b ... ok\n");
  EXPECT_EQ(restart_line("a::b crashed", 1),
            "runner ended early: a::b crashed; 1 check run again in a new one\n");
  EXPECT_EQ(restart_line("a::b crashed", 0), "runner ended early: a::b crashed\n");
}

TEST(ConsoleText, FooterShowsFailuresWithOutputNoteAndRunnerReport) {
  CheckRecord crash = record(2, "a::crash", CheckOutcome::Crashed,
                             "crashed with signal SIGSEGV (invalid memory reference)", "partial");
  crash.crash_report = "thread 'a::crash' (1) crashed\n";
  const RunRecords records =
      run({record(0, "a::ok", CheckOutcome::Passed, "", "said\n"),
           record(1, "a::fail", CheckOutcome::Failed, "why", "out\xff\n"), crash,
           record(3, "a::hang", CheckOutcome::TimedOut, "timed out after 1s"),
           record(4, "a::skip", CheckOutcome::Ignored, "slow")});
  const std::string failures =
      "\nfailures:\n\n"
      "---- a::fail ----\nout\xef\xbf\xbd\nnote: why\n\n"
      "---- a::crash ----\npartial\nnote: crashed with signal SIGSEGV (invalid memory reference)\n"
      "runner's standard error:\nthread 'a::crash' (1) crashed\n\n"
      "---- a::hang ----\nnote: timed out after 1s\n\n"
      "failures:\n    a::fail\n    a::crash\n    a::hang\n";
  const std::string summary =
      "\nresult: FAILED. 1 passed; 1 failed; 1 crashed; 1 timed out; 0 not run; 1 ignored; "
      "2 runner processes; finished in 1.50s\n\n";
  EXPECT_EQ(run_footer(records, false), failures + summary);
  EXPECT_EQ(run_footer(records, true),
            "\nsuccesses:\n\n---- a::ok ----\nsaid\n\n" + failures + summary);
  EXPECT_EQ(run_footer(run({record(0, "a::ok", CheckOutcome::Passed)}), false),
            "\nresult: ok. 1 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
            "2 runner processes; finished in 1.50s\n\n");
}

TEST(ConsoleText, SummaryCountsMeasuredWithPassedAndInterruptedOnlyWhenThereAreSome) {
  EXPECT_EQ(run_footer(run({record(0, "a::ok", CheckOutcome::Passed),
                            record(1, "a::bench", CheckOutcome::Measured)}),
                       true),
            "\nresult: ok. 2 passed; 0 failed; 0 crashed; 0 timed out; 0 not run; 0 ignored; "
            "2 runner processes; finished in 1.50s\n\n");
  const std::string footer = run_footer(
      run({record(0, "a::stop", CheckOutcome::Interrupted, "interrupted by SIGINT")}), false);
  EXPECT_TRUE(
      footer.ends_with("\nresult: FAILED. 0 passed; 0 failed; 0 crashed; 0 timed out; "
                       "1 interrupted; 0 not run; 0 ignored; 2 runner processes; "
                       "finished in 1.50s\n\n"))
      << footer;
}

TEST(ConsoleText, RepeatedRunsCountFailedRunsPerCheck) {
  std::vector<CheckRecord> checks;
  for (unsigned repetition = 0; repetition < 3; ++repetition) {
    for (const auto& [index, name] : {std::pair{0u, "a::steady"}, std::pair{1u, "a::flaky"}}) {
      CheckRecord r = record(
          index, name, index == 1 && repetition != 1 ? CheckOutcome::Failed : CheckOutcome::Passed);
      r.repetition = repetition;
      checks.push_back(r);
    }
  }
  const std::string footer = run_footer(run(checks, 3), false);
  EXPECT_NE(footer.find("failures:\n    [1/3] a::flaky\n    [3/3] a::flaky\n"), std::string::npos)
      << footer;
  EXPECT_NE(footer.find("\nfailed runs per check:\n    a::flaky: 2 of 3 runs\n"), std::string::npos)
      << footer;
}

}  // namespace
}  // namespace velk::ci
