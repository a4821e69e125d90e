/*
 * Classifies check outcomes: gives the word the reports print for one, and tells failures and
 * checks that took a slot from the rest. A measured benchmark ran without being a failure.
 */
#include "ci/visual/timeline_input.h"

namespace velk::visual {

std::string_view outcome_word(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::Passed:
      return "passed";
    case CheckOutcome::Failed:
      return "failed";
    case CheckOutcome::Ignored:
      return "ignored";
    case CheckOutcome::Crashed:
      return "crashed";
    case CheckOutcome::TimedOut:
      return "timed out";
    case CheckOutcome::Measured:
      return "measured";
    case CheckOutcome::NotRun:
      return "not run";
  }
  // Reached only for a value that is none of the enumerators, since the switch covers them all.
  return "unknown";
}

bool is_failure(CheckOutcome outcome) {
  return outcome == CheckOutcome::Failed || outcome == CheckOutcome::Crashed ||
         outcome == CheckOutcome::TimedOut;
}

bool ran(CheckOutcome outcome) {
  return outcome != CheckOutcome::Ignored && outcome != CheckOutcome::NotRun;
}

}  // namespace velk::visual
