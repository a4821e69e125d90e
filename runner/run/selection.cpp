#include "runner/run/selection.h"

#include <algorithm>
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

std::vector<SelectedEntry> select_checks(const RunOptions& options, CheckRegistry entries) {
  const NameMatcher filters(options.filters, options.exact);
  const NameMatcher skip(options.skip, options.exact);
  std::vector<SelectedEntry> selected;
  for (const CheckEntry& entry : entries) {
    const TestDescriptor& check = entry.descriptor;
    if (!options.filters.empty() && !filters.matches_any(check.name)) continue;
    if (!options.skip.empty() && skip.matches_any(check.name)) continue;
    if (options.exclude_expected_abort && check.should_abort.expected()) continue;
    if (options.ignored_mode == IgnoredMode::Only && !check.ignore) continue;
    selected.push_back({&entry, options.ignored_mode == IgnoredMode::Exclude && check.ignore});
  }
  return selected;
}

}  // namespace velk
