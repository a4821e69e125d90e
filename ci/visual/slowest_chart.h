#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ci/visual/check_view.h"

namespace velk::visual {

// The indices of the `count` checks that took longest, longest first; ties keep the run's order.
// Checks that did not run are left out.
std::vector<std::size_t> slowest_checks(const RunRecords& run, std::size_t count);

// Appends the slowest checks as a bar chart: a row per check with its name, a bar as long as its
// share of the longest time, coloured by outcome, and its time. Nothing for a run without them.
void append_slowest_chart(std::string& out, const RunRecords& run, std::size_t count);

}  // namespace velk::visual
