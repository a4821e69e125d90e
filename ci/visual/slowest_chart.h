#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "ci/visual/timeline_input.h"

namespace velk::visual {

// The indices of the `count` checks that took longest, longest first; ties keep input order.
// Checks that did not run are left out.
std::vector<std::size_t> slowest_checks(std::span<const TimelineCheck> checks, std::size_t count);

// Appends the slowest checks as a bar chart: a row per check with its name, a bar as long as its
// share of the longest time, coloured by outcome, and its time. Nothing for a run without them.
void append_slowest_chart(std::string& out, std::span<const TimelineCheck> checks,
                          std::size_t count);

}  // namespace velk::visual
