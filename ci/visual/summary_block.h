#pragma once

#include <string>

#include <array>

#include "ci/visual/lanes.h"

namespace velk::visual {

// The number of checks shown as each outcome, in the order of `CheckOutcome`.
struct OutcomeCounts {
  std::array<std::size_t, ci::kOutcomeCount> by_outcome{};
  std::size_t of(CheckOutcome outcome) const {
    return by_outcome[static_cast<std::size_t>(outcome)];
  }
};

OutcomeCounts count_outcomes(const RunRecords& run);

// Appends the top of the report: the run's incidents, a tile per outcome with its count
// (passed, failed, crashed and timed out always, the others when there are any), and
// the facts of the run: wall time, threads, the lanes the timeline needed, shard and seed when
// known.
void append_summary_block(std::string& out, const RunRecords& run, const LaneAssignment& lanes);

}  // namespace velk::visual
