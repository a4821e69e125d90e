#pragma once

#include "runner/run/outcome.h"

namespace velk {

// Adds a finished check to the totals (the writer has already seen it). A passing check's name and
// output are kept in `successes` only when `keep_successes` is set, that is when the report will
// show them (the show-output option); otherwise a pass adds to `passed` and nothing else, so a
// large run does not hold a record of every passing check.
void count_result(RunCounters& counters, CheckResult result, bool keep_successes = true);

}  // namespace velk
