#pragma once

#include <cstddef>
#include <vector>

#include "ci/visual/check_view.h"

namespace velk::visual {

inline constexpr int kNoLane = -1;

// Which lane of the timeline each check is drawn in. A check occupies its lane over the half-open
// interval [start, end): a check that starts the moment another ends may take its lane, and a
// check that took no time overlaps nothing. Checks that did not run (`ci::ran` is false) get
// `kNoLane`.
struct LaneAssignment {
  std::vector<int> lane_of;  // by index into the run's checks
  // The greatest number of checks running at once; a check that took no time counts as running
  // at its start.
  int lane_count = 0;
};

// Lanes for the checks: taken in order of start (ties in the run's order), each check goes to the
// lowest lane free at its start. So no two checks of a lane overlap, and no more lanes are used
// than checks ever ran at once: a lane is only opened when all open ones are busy. An end before
// its start counts as the start.
LaneAssignment assign_lanes(const RunRecords& run);

}  // namespace velk::visual
