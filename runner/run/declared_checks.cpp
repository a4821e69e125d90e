#include "runner/run/declared_checks.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>

// The linker defines these around the `velk_checks` section (declare.h). Weak, because an
// executable that declares nothing has no such section; hidden, so that each executable reads its
// own.
extern "C" {
[[gnu::weak, gnu::visibility("hidden")]] extern velk::DeclaredCheck __start_velk_checks[];
[[gnu::weak, gnu::visibility("hidden")]] extern velk::DeclaredCheck __stop_velk_checks[];
}

namespace velk {
namespace {

void populate(const void* start, std::size_t size) {
  const std::uintptr_t page = 4096;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(start) + size;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_READ);
}

bool name_less(const DeclaredCheck& a, const DeclaredCheck& b) { return a.name < b.name; }

// Whether the names rise strictly from first to last, as a generated suite's do. Reading 100,000
// records and their names is what start-up costs, and it waits on memory: the records and names
// further on are fetched while these are compared.
bool names_rise(std::span<const DeclaredCheck> entries) {
  constexpr std::size_t kRecordsAhead = 64;
  constexpr std::size_t kNamesAhead = 48;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (i + kRecordsAhead < entries.size()) {
      __builtin_prefetch(&entries[i + kRecordsAhead]);
      __builtin_prefetch(entries[i + kNamesAhead].name.data());
    }
    if (!name_less(entries[i - 1], entries[i])) return false;
  }
  return true;
}

}  // namespace

std::vector<DuplicateDeclaration> order_by_name(std::span<DeclaredCheck> entries) {
  // Names that already rise strictly need one reading pass and hold no duplicates.
  if (names_rise(entries)) return {};
  if (!std::is_sorted(entries.begin(), entries.end(), name_less)) {
    if (std::is_sorted(entries.rbegin(), entries.rend(), name_less)) {
      std::reverse(entries.begin(), entries.end());
    } else {
      std::stable_sort(entries.begin(), entries.end(), name_less);
    }
  }
  std::vector<DuplicateDeclaration> duplicates;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].name == entries[i].name) {
      duplicates.push_back({&entries[i - 1], &entries[i]});
    }
  }
  return duplicates;
}

std::span<DeclaredCheck> declared_entries() {
  if (__start_velk_checks == nullptr || __stop_velk_checks == nullptr) return {};
  std::span<DeclaredCheck> entries{__start_velk_checks, __stop_velk_checks};
  populate(entries.data(), entries.size_bytes());
  if (!entries.empty()) {
    const char* a = entries.front().name.data();
    const char* b = entries.back().name.data();
    if (a > b) std::swap(a, b);
    if (static_cast<std::size_t>(b - a) < (std::size_t{64} << 20))
      populate(a, static_cast<std::size_t>(b - a));
  }
  return entries;
}

}  // namespace velk
