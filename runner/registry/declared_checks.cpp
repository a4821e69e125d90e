#include "velk/detail/declared_checks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

// The linker defines these around the `velk_checks` section (declare.h). Weak, because an
// executable that declares nothing has no such section; hidden, so that each executable reads its
// own.
extern "C" {
[[gnu::weak, gnu::visibility("hidden")]] extern velk::DeclaredCheck __start_velk_checks[];
[[gnu::weak, gnu::visibility("hidden")]] extern velk::DeclaredCheck __stop_velk_checks[];
}

namespace velk {
namespace {

constexpr std::size_t kLongestUsualName = 256;

// Maps the pages of [start, end) that are not mapped yet, in one call. Start-up reads every
// declared record and name, and on a virtual machine each page fault is an expensive trip to the
// kernel; a fault maps only a few pages. Advice only: where the kernel does not know it, the
// pages fault in as they are read.
void populate(const void* start, const void* end) {
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(start) & ~(page - 1);
  const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_READ);
}

// The names of declared checks are string literals, which the compiler lays out together in the
// order of the declarations; the first and the last record's names bound them. The bound is a
// guess, so it is only taken when it is no larger than a suite's names can be.
void populate_names(std::span<const DeclaredCheck> entries) {
  if (entries.empty()) return;
  std::string_view low = entries.front().name;
  std::string_view high = entries.back().name;
  if (low.data() > high.data()) std::swap(low, high);
  const std::size_t span = static_cast<std::size_t>(high.data() - low.data()) + high.size();
  if (span <= entries.size() * kLongestUsualName) populate(low.data(), low.data() + span);
}

bool name_less(const DeclaredCheck& a, const DeclaredCheck& b) {
  return std::string_view(a.name) < std::string_view(b.name);
}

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
    if (std::string_view(entries[i - 1].name) == std::string_view(entries[i].name)) {
      duplicates.push_back({&entries[i - 1], &entries[i]});
    }
  }
  return duplicates;
}

std::span<DeclaredCheck> declared_entries() {
  if (__start_velk_checks == nullptr || __stop_velk_checks == nullptr) return {};
  const std::span<DeclaredCheck> entries{__start_velk_checks, __stop_velk_checks};
  populate(entries.data(), entries.data() + entries.size());
  populate_names(entries);
  return entries;
}

}  // namespace velk
