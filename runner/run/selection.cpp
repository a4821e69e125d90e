#include "runner/run/selection.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace velk {
namespace {

// Name matching for one list of filters. Exact filters are looked up in a sorted copy: a
// supervisor selects its shard by passing every name with `--exact`, and comparing each of
// 10,000 entries with each of 10,000 filters would cost more than running the checks.
class NameMatcher {
 public:
  NameMatcher(const std::vector<std::string>& filters, bool exact)
      : filters_(filters), exact_(exact) {
    if (exact_) {
      sorted_.assign(filters.begin(), filters.end());
      std::sort(sorted_.begin(), sorted_.end());
    }
  }

  bool matches_any(std::string_view name) const {
    if (exact_) return std::binary_search(sorted_.begin(), sorted_.end(), name);
    return std::any_of(filters_.begin(), filters_.end(), [&](const std::string& filter) {
      return name.find(filter) != std::string_view::npos;
    });
  }

 private:
  const std::vector<std::string>& filters_;
  bool exact_;
  std::vector<std::string_view> sorted_;
};

}  // namespace

std::vector<SelectedEntry> select_checks(const RunOptions& options, const RegistryView& registry) {
  const NameMatcher filters(options.filters, options.exact);
  const NameMatcher skip(options.skip, options.exact);
  std::vector<SelectedEntry> selected;
  // Room for every entry up front: a large block is mapped, not touched, so the pages that no
  // selected entry reaches cost nothing, and the list is never copied as it grows.
  selected.reserve(registry.size());
  for (std::size_t i = 0; i < registry.size(); ++i) {
    if (!options.filters.empty() && !filters.matches_any(registry.name(i))) continue;
    if (!options.skip.empty() && skip.matches_any(registry.name(i))) continue;
    if (options.exclude_expected_abort && registry.abort_expected(i)) continue;
    const bool ignore = registry.ignore(i);
    if (options.ignored_mode == IgnoredMode::Only && !ignore) continue;
    selected.push_back(
        {static_cast<std::uint32_t>(i), options.ignored_mode == IgnoredMode::Exclude && ignore});
  }
  return selected;
}

}  // namespace velk
