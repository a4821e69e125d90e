#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/options/run_options.h"
#include "velk/detail/registry_view.h"

namespace velk {

// One entry that a run or listing concerns, by its position in the registry, which is immutable
// and outlives every run: a large registry is not held twice. The ignore flag is the selection's
// own, since the ignored mode may clear it.
struct SelectedEntry {
  std::uint32_t index = 0;
  bool ignore = false;
};

// Name matching for one list of filters. Exact filters are looked up in a sorted copy: a
// supervisor selects its shard by passing every name with `--exact`, and comparing each of
// 10,000 entries with each of 10,000 filters would cost more than running the checks.
class NameMatcher {
 public:
  NameMatcher(const std::vector<std::string>& filters, bool exact);
  bool matches_any(std::string_view name) const;

 private:
  const std::vector<std::string>& filters_;
  bool exact_;
  std::vector<std::string_view> sorted_;
};

// Decides of each entry on its own whether a run or listing concerns it, in the order given: name
// filters, then skip filters, then the expected-abort exclusion, then the ignored mode (which may
// clear `ignore`). A listing goes through the registry with it and holds no selection at all.
class Selector {
 public:
  explicit Selector(const RunOptions& options);
  std::optional<SelectedEntry> select(const RegistryView& registry, std::size_t index) const;

 private:
  const RunOptions& options_;
  NameMatcher filters_;
  NameMatcher skip_;
};

// The entries a run concerns, in registry order.
std::vector<SelectedEntry> select_checks(const RunOptions& options, const RegistryView& registry);

}  // namespace velk
