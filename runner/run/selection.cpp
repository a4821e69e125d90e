#include "runner/run/selection.h"

#include <algorithm>
#include <string_view>

namespace velk {
namespace {

bool matches_any(std::string_view name, const std::vector<std::string>& filters, bool exact) {
  return std::any_of(filters.begin(), filters.end(), [&](const std::string& filter) {
    return exact ? name == filter : name.find(filter) != std::string_view::npos;
  });
}

}  // namespace

std::vector<SelectedEntry> select_checks(const RunOptions& options, CheckRegistry entries) {
  std::vector<SelectedEntry> selected;
  for (const CheckEntry& entry : entries) {
    const TestDescriptor& check = entry.descriptor;
    if (!options.filters.empty() && !matches_any(check.name, options.filters, options.exact)) {
      continue;
    }
    if (!options.skip.empty() && matches_any(check.name, options.skip, options.exact)) continue;
    if (options.exclude_expected_abort && check.should_abort.expected()) continue;
    if (options.ignored_mode == IgnoredMode::Only && !check.ignore) continue;
    selected.push_back({&entry, options.ignored_mode == IgnoredMode::Exclude && check.ignore});
  }
  return selected;
}

}  // namespace velk
