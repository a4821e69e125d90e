#pragma once

#include <string>

#include "ci/visual/lanes.h"
#include "ci/visual/timeline_input.h"

namespace velk::visual {

// The number of checks of each outcome, in the order of `CheckOutcome`.
struct OutcomeCounts {
  std::size_t by_outcome[7] = {};
  std::size_t of(CheckOutcome outcome) const { return by_outcome[static_cast<int>(outcome)]; }
};

OutcomeCounts count_outcomes(const TimelineInput& input);

// Appends the top of the report: the run's incidents, a tile per outcome with its count
// (passed, failed, crashed and timed out always, the others when there are any), and
// the facts of the run: wall time, threads, the lanes the timeline needed, shard and seed when
// known.
void append_summary_block(std::string& out, const TimelineInput& input,
                          const LaneAssignment& lanes);

}  // namespace velk::visual
