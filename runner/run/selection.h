#pragma once

#include <vector>

#include "runner/options/run_options.h"
#include "runner/run/check_registry.h"

namespace velk {

// One entry that a run or listing concerns. It refers to the registry's entry, which is immutable
// and outlives every run, rather than copying it: a large registry would otherwise be held twice.
// The ignore flag is the selection's own, since the ignored mode may clear it.
struct SelectedEntry {
  const CheckEntry* entry = nullptr;
  bool ignore = false;

  // Whether the entry's own descriptor says what the selection says about it.
  bool as_registered() const { return ignore == entry->descriptor.ignore; }
};

// The entries a run or listing concerns, in the order given: name filters, then skip filters,
// then the expected-abort exclusion, then the ignored mode (which may clear `ignore`).
std::vector<SelectedEntry> select_checks(const RunOptions& options, CheckRegistry entries);

}  // namespace velk
