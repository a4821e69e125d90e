/*
 * Checks how a single check record is presented: its times, its output, its name and the word for
 * its outcome. Records are built with the helpers of the sample runs and passed to the view
 * functions directly, with no report written.
 */
#include "ci/visual/check_view.h"

#include <velk/velk.h>

#include <string>

#include "ci/visual/tests/sample_runs.h"

namespace velk::visual {
namespace {

VELK_CHECK(
    "ci::visual::check_view::times_from_the_run_start_and_output_with_what_the_runner_reported") {
  CheckRecord crashed = check_at("faults::segfault", CheckOutcome::Crashed, 0.1, 0.25,
                                 "crashed with signal SIGSEGV", "before\nlast");
  crashed.error_output = "fault report\n";
  crashed.crash_report = "thread 'faults::segfault' crashed\n";
  // Ends at 0.4 though it starts at 0.5, so `drawn_end` has to give the start.
  const CheckRecord ended_early = check_at("a::b", CheckOutcome::TimedOut, 0.5, 0.4, "", "out\n");
  const RunRecords run = run_of({crashed, ended_early}, 1.5);

  expect_float_eq(start_seconds(run, crashed), 0.1);
  expect_float_eq(end_seconds(run, crashed), 0.25);
  expect_float_eq(drawn_end(run, ended_early), 0.5, "never before the start");
  // Output, error output and crash report are joined in that order. "last" has no line feed of its
  // own, so one is put in before the error output; the message is not part of the result.
  expect_eq(shown_output(crashed),
            "before\nlast\nfault report\nthread 'faults::segfault' crashed\n");
  expect_eq(shown_output(ended_early), "out\n");
}

VELK_CHECK("ci::visual::check_view::repetitions_are_named") {
  CheckRecord second = check_at("a::b", CheckOutcome::Passed, 0, 0);
  // Repetitions count from 0, so 1 is the second. The prefix "[2/2]" appears only once the run
  // itself says it has more than one.
  second.repetition = 1;
  RunRecords run = run_of({second});
  expect_eq(shown_name(run, second), "a::b");
  run.repetitions = 2;
  expect_eq(shown_name(run, second), "[2/2] a::b");
}

struct WordCase {
  const char* name;
  CheckOutcome outcome;
  const char* word;
};

// A benchmark shows as measured and an interrupted check as timed out.
const WordCase kWordCases[] = {
    {"passed", CheckOutcome::Passed, "passed"},
    {"measured", CheckOutcome::Measured, "measured"},
    {"failed", CheckOutcome::Failed, "failed"},
    {"ignored", CheckOutcome::Ignored, "ignored"},
    {"crashed", CheckOutcome::Crashed, "crashed"},
    {"timed_out", CheckOutcome::TimedOut, "timed out"},
    {"not_run", CheckOutcome::NotRun, "not run"},
    {"interrupted", CheckOutcome::Interrupted, "timed out"},
};

VELK_CHECK_CASES("ci::visual::check_view::shown_word", kWordCases,
                 [](const WordCase& c) { expect_eq(shown_word(c.outcome), c.word); });

}  // namespace
}  // namespace velk::visual
