#pragma once

#include <string_view>

#include "velk/detail/source_location.h"

namespace velk {

// Reports a failed expectation with `message` at `location` without ending anything: the fault
// report goes where the calling thread's output goes (its check's capture buffer, else standard
// error), and the check the thread works for counts the failure. A thread that works for no check
// (the main thread before or after the run, or a thread started outside checks) has nothing to
// fail: the report on standard error is all there is.
void report_failed_expectation(std::string_view message, const SourceLocation& location);

}  // namespace velk
