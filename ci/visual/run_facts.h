#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ci/visual/check_view.h"

namespace velk::visual {

// What the HTML report's summary and the trace's "otherData" say of a run as a whole.

double wall_seconds(const RunRecords& run);

// How many checks a runner process ran at once at most: the slots its checks took.
std::uint64_t threads_seen(const RunRecords& run);

// What went wrong with the run as a whole, each shown prominently above everything else: every
// runner process that did not finish ("runner process 1 of 2 (6 checks asked) killed by signal
// SIGSEGV"), every runner fault, and why the run stopped. Empty for a run that went as planned.
std::vector<std::string> incidents(const RunRecords& run);

}  // namespace velk::visual
