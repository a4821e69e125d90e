#pragma once

#include <string>

#include "ci/visual/lanes.h"

namespace velk::visual {

// The id of the details section of the check at `index`, which its bar links to.
std::string failure_anchor(std::size_t index);

// Appends the timeline as one inline <svg>: a time axis, one lane per slot of `lanes`, and a bar
// per check in its lane from its start to its end, coloured by outcome, with its name, outcome
// and times in a <title> that browsers show on hover. The bars of failures are drawn last, so
// that no pass hides them, and link to their details. The picture grows wider with the number of
// checks a lane holds, up to a limit, so that bars stay apart; past that they get thinner, down
// to one pixel. Lanes get thinner as their number grows.
void append_timeline_svg(std::string& out, const RunRecords& run, const LaneAssignment& lanes);

}  // namespace velk::visual
