#pragma once

#include <span>
#include <string>

#include "ci/visual/timeline_input.h"

namespace velk::visual {

// Appends a section per failed, crashed or timed-out check, in input order: its outcome, name,
// times, message and captured output, all escaped, under the id its timeline bar links to.
// A message or output that is empty is left out rather than shown as an empty box.
void append_failure_details(std::string& out, std::span<const TimelineCheck> checks);

}  // namespace velk::visual
