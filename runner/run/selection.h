#pragma once

#include <vector>

#include "runner/options/run_options.h"
#include "runner/run/check_registry.h"

namespace velk {

// The entries a run or listing concerns, in the order given: name filters, then skip filters,
// then the expected-abort exclusion, then the ignored mode (which may clear `ignore`).
std::vector<CheckEntry> select_checks(const RunOptions& options, CheckRegistry entries);

}  // namespace velk
