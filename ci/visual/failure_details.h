#pragma once

#include <string>

#include "ci/visual/check_view.h"

namespace velk::visual {

// Appends a section per check that ran and did not pass, in the run's order: its outcome, name,
// times, message and captured output, all escaped, under the id its timeline bar links to.
// A message or output that is empty is left out rather than shown as an empty box.
void append_failure_details(std::string& out, const RunRecords& run);

}  // namespace velk::visual
