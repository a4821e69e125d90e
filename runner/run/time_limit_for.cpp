/*
 * Maps a kind of check to its configured time limits, or to a fixed pair.
 */
#include "runner/run/time_limit_for.h"

namespace velk {

TimeLimit time_limit_for(const TimeLimits& limits, CheckKind kind) {
  switch (kind) {
    case CheckKind::Unit:
      return limits.unit;
    case CheckKind::Integration:
      return limits.integration;
    case CheckKind::DocExample:
      return limits.doc_example;
    // Other has no entry read from `limits`; it leaves the switch for the 60 s and 120 s pair.
    case CheckKind::Other:
      break;
  }
  return {std::chrono::seconds(60), std::chrono::seconds(120)};
}

}  // namespace velk
