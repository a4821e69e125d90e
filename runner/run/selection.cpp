#include "runner/run/selection.h"

#include <algorithm>

namespace velk {

NameMatcher::NameMatcher(const std::vector<std::string>& filters, bool exact)
    : filters_(filters), exact_(exact) {
  if (exact_) {
    sorted_.assign(filters.begin(), filters.end());
    // A supervisor names the checks of a batch in listing order, which is mostly name order.
    if (!std::is_sorted(sorted_.begin(), sorted_.end())) std::sort(sorted_.begin(), sorted_.end());
  }
}

bool NameMatcher::matches_any(std::string_view name) const {
  if (exact_) return std::binary_search(sorted_.begin(), sorted_.end(), name);
  return std::any_of(filters_.begin(), filters_.end(), [&](const std::string& filter) {
    return name.find(filter) != std::string_view::npos;
  });
}

Selector::Selector(const RunOptions& options)
    : options_(options),
      filters_(options.filters, options.exact),
      skip_(options.skip, options.exact) {}

std::optional<SelectedEntry> Selector::select(const RegistryView& registry,
                                              std::size_t index) const {
  if (!options_.filters.empty() && !filters_.matches_any(registry.name(index))) return std::nullopt;
  if (!options_.skip.empty() && skip_.matches_any(registry.name(index))) return std::nullopt;
  if (options_.exclude_expected_abort && registry.abort_expected(index)) return std::nullopt;
  const bool ignore = registry.ignore(index);
  if (options_.ignored_mode == IgnoredMode::Only && !ignore) return std::nullopt;
  return SelectedEntry{static_cast<std::uint32_t>(index),
                       options_.ignored_mode == IgnoredMode::Exclude && ignore};
}

namespace {

// The positions of the entries named exactly by `names`, in registry order, looked up in a
// registry in name order: a run of a few named checks (a supervisor's shard, a check run from an
// editor) reads a few dozen names of a large registry instead of all of them.
std::vector<std::size_t> positions_of(const std::vector<std::string>& names,
                                      const RegistryView& registry) {
  std::vector<std::size_t> positions;
  positions.reserve(names.size());
  for (const std::string& name : names) {
    std::size_t low = 0;
    std::size_t high = registry.size();
    while (low < high) {
      const std::size_t middle = low + (high - low) / 2;
      if (registry.name(middle) < name) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (low < registry.size() && registry.name(low) == name) positions.push_back(low);
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return positions;
}

}  // namespace

std::vector<SelectedEntry> select_checks(const RunOptions& options, const RegistryView& registry) {
  const Selector selector(options);
  if (options.exact && !options.filters.empty() && registry.in_name_order()) {
    std::vector<SelectedEntry> selected;
    for (const std::size_t i : positions_of(options.filters, registry)) {
      if (const std::optional<SelectedEntry> entry = selector.select(registry, i)) {
        selected.push_back(*entry);
      }
    }
    return selected;
  }
  std::vector<SelectedEntry> selected;
  // Room for every entry up front: a large block is mapped, not touched, so the pages that no
  // selected entry reaches cost nothing, and the list is never copied as it grows.
  selected.reserve(registry.size());
  for (std::size_t i = 0; i < registry.size(); ++i) {
    if (const std::optional<SelectedEntry> entry = selector.select(registry, i)) {
      selected.push_back(*entry);
    }
  }
  return selected;
}

}  // namespace velk
