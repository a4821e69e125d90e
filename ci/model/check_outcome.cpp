/*
 * Gives each outcome the fixed word that reports print for it.
 */
#include "ci/model/check_outcome.h"

namespace velk::ci {

std::string_view outcome_word(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::Passed:
      return "passed";
    case CheckOutcome::Measured:
      return "measured";
    case CheckOutcome::Failed:
      return "failed";
    case CheckOutcome::Ignored:
      return "ignored";
    case CheckOutcome::Crashed:
      return "crashed";
    case CheckOutcome::TimedOut:
      return "timed out";
    case CheckOutcome::NotRun:
      return "not run";
    case CheckOutcome::Interrupted:
      return "interrupted";
  }
  // Reached only by a value outside the enumeration: every enumerator returns above, and the
  // switch has no default.
  return "";
}

}  // namespace velk::ci
