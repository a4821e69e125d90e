#include "runner/run/selection.h"

#include <algorithm>

namespace velk {

NameMatcher::NameMatcher(const std::vector<std::string>& filters, bool exact)
    : filters_(filters), exact_(exact) {
  if (exact_) {
    sorted_.assign(filters.begin(), filters.end());
    std::sort(sorted_.begin(), sorted_.end());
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

std::vector<SelectedEntry> select_checks(const RunOptions& options, const RegistryView& registry) {
  const Selector selector(options);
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
