/*
 * Pins the exact closing count line, with a different number in every counter so that two swapped
 * fields would show.
 */
#include "runner/report/run_summary.h"

#include <velk/velk.h>

#include <chrono>

namespace velk {
namespace {

using namespace std::chrono_literals;

VELK_CHECK("report::run_summary::counts_and_elapsed") {
  RunCounters counters;
  counters.passed = 1;
  counters.failed = 2;
  counters.ignored = 3;
  counters.measured = 4;
  counters.filtered_out = 5;
  expect_eq(summary_counts(counters),
            ". 1 passed; 2 failed; 3 ignored; 4 measured; 5 filtered out\n\n");
  counters.elapsed = 1234ms;
  expect_eq(summary_counts(counters),
            ". 1 passed; 2 failed; 3 ignored; 4 measured; 5 filtered out; finished in 1.23s\n\n");
  // Zero is still a set duration and prints as 0.00s; the first expectation, with elapsed unset,
  // has no "finished in" part.
  counters.elapsed = 0ns;
  expect_eq(summary_counts(counters),
            ". 1 passed; 2 failed; 3 ignored; 4 measured; 5 filtered out; finished in 0.00s\n\n");
}

}  // namespace
}  // namespace velk
