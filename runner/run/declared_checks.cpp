#include "runner/run/declared_checks.h"

#include <algorithm>

// The linker defines these around the `velk_checks` section (declare.h). Weak, because an
// executable that declares nothing has no such section; hidden, so that each executable reads its
// own.
extern "C" {
[[gnu::weak, gnu::visibility("hidden")]] extern velk::CheckEntry __start_velk_checks[];
[[gnu::weak, gnu::visibility("hidden")]] extern velk::CheckEntry __stop_velk_checks[];
}

namespace velk {
namespace {

bool name_less(const CheckEntry& a, const CheckEntry& b) {
  return a.descriptor.name < b.descriptor.name;
}

}  // namespace

std::vector<DuplicateDeclaration> order_by_name(std::span<CheckEntry> entries) {
  // Names that already rise strictly, as a generated suite's do, need one reading pass and hold
  // no duplicates: start-up reads each entry once.
  const auto not_rising = [](const CheckEntry& a, const CheckEntry& b) { return !name_less(a, b); };
  if (std::adjacent_find(entries.begin(), entries.end(), not_rising) == entries.end()) {
    return {};
  }
  if (!std::is_sorted(entries.begin(), entries.end(), name_less)) {
    if (std::is_sorted(entries.rbegin(), entries.rend(), name_less)) {
      std::reverse(entries.begin(), entries.end());
    } else {
      std::stable_sort(entries.begin(), entries.end(), name_less);
    }
  }
  std::vector<DuplicateDeclaration> duplicates;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].descriptor.name == entries[i].descriptor.name) {
      duplicates.push_back({&entries[i - 1], &entries[i]});
    }
  }
  return duplicates;
}

std::span<CheckEntry> declared_entries() {
  if (__start_velk_checks == nullptr || __stop_velk_checks == nullptr) return {};
  return {__start_velk_checks, __stop_velk_checks};
}

}  // namespace velk
