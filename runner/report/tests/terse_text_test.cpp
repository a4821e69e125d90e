/*
 * Checks the small text pieces of terse reports directly, without a writer or a console.
 */
#include "runner/report/terse_text.h"

#include <velk/velk.h>

#include <optional>

#include "runner/report/tests/writer_test_support.h"
#include "runner/run/run_counters_update.h"

namespace velk::testing {
namespace {

VELK_CHECK("report::terse_text::progress_count_and_failure_head") {
  expect_eq(progress_count(87, 100), " 87/100\n");
  // Right filling pads names in benchmark columns; a failure line takes the name unpadded.
  expect_eq(failure_line_head(check("a::b").right_filled()), "a::b --- ");
}

VELK_CHECK("report::terse_text::single_ignored_note") {
  // Fills the counters by counting a real result, so the note is built from what a run would have
  // recorded.
  const auto ignored_run = [](const TestDescriptor& only) {
    RunCounters counters;
    velk::count_result(counters, result(only, TestOutcome::ignored()));
    return counters;
  };
  expect_eq(single_ignored_note(1, ignored_run(check("a").ignored("slow"))),
            "test: a, ignore_message: slow\n\n");
  expect_eq(single_ignored_note(1, ignored_run(check("a").ignored())), std::nullopt);
  expect_eq(single_ignored_note(2, ignored_run(check("a").ignored("slow"))), std::nullopt);
  // One check in total but none recorded as ignored must give no note.
  expect_eq(single_ignored_note(1, RunCounters{}), std::nullopt);
}

}  // namespace
}  // namespace velk::testing
