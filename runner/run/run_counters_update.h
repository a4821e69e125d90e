#pragma once

#include "runner/run/outcome.h"

namespace velk {

// Adds a finished check to the totals (the writer has already seen it).
void count_result(RunCounters& counters, CheckResult result);

}  // namespace velk
