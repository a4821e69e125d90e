#pragma once

#include <cstddef>
#include <string_view>

namespace velk::ci {

// How one run of a check ended, as the supervisor classified it. Every report reads this one
// classification; each decides only how to show it.
enum class CheckOutcome {
  Passed,
  Measured,  // a benchmark that ran and gave its measurement (the runner's --bench)
  Failed,
  Ignored,
  Crashed,      // the check ended its runner process (a signal, or exit() during the run)
  TimedOut,     // the check ran longer than --timeout; its runner process was killed
  NotRun,       // the runner ended without reporting it (fail-fast, or a runner that never started)
  Interrupted,  // running when velk-ci was stopped by a signal; its runner process was killed
};

// How many outcomes there are, for counts kept by outcome.
inline constexpr std::size_t kOutcomeCount = 8;
static_assert(static_cast<std::size_t>(CheckOutcome::Interrupted) + 1 == kOutcomeCount);

// The word for an outcome where reports name it: "passed", "measured", "failed", "ignored",
// "crashed", "timed out", "not run", "interrupted".
std::string_view outcome_word(CheckOutcome outcome);

// Whether the outcome lets a run pass. A measured benchmark passes: it ran to its end.
constexpr bool counts_as_passing(CheckOutcome outcome) {
  return outcome == CheckOutcome::Passed || outcome == CheckOutcome::Measured ||
         outcome == CheckOutcome::Ignored;
}

// Whether the check took a slot of its runner process: ignored checks and checks that were never
// run did not.
constexpr bool ran(CheckOutcome outcome) {
  return outcome != CheckOutcome::Ignored && outcome != CheckOutcome::NotRun;
}

// A check that ran and did not pass: failed, crashed, timed out or interrupted.
constexpr bool failed_while_running(CheckOutcome outcome) {
  return ran(outcome) && !counts_as_passing(outcome);
}

}  // namespace velk::ci
