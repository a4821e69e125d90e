#pragma once

#include <cstdint>
#include <vector>

#include "runner/options/run_options.h"
#include "runner/run/registry_view.h"

namespace velk {

// One entry that a run or listing concerns, by its position in the registry, which is immutable
// and outlives every run: a large registry is not held twice. The ignore flag is the selection's
// own, since the ignored mode may clear it.
struct SelectedEntry {
  std::uint32_t index = 0;
  bool ignore = false;
};

// The entries a run or listing concerns, in the order given: name filters, then skip filters,
// then the expected-abort exclusion, then the ignored mode (which may clear `ignore`).
std::vector<SelectedEntry> select_checks(const RunOptions& options, const RegistryView& registry);

}  // namespace velk
