#pragma once

#include <string>

#include "runner/report/console_output.h"
#include "runner/run/outcome.h"

namespace velk {

// ". {passed} passed; {failed} failed; {ignored} ignored; {measured} measured; {filtered_out}
// filtered out", then "; finished in {t}s" (two decimals) when the run was timed, then "\n\n".
std::string summary_counts(const RunCounters& counters);

// The summary line shared by both console writers: "\ntest result: ", the verdict word in its
// colour, then the counts.
void write_run_summary(ConsoleOutput& out, const RunCounters& counters, bool use_color);

}  // namespace velk
