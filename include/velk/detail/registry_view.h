#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "velk/check_registry.h"
#include "velk/detail/declared_checks.h"

namespace velk {

// The registry a run or listing reads, by position: entries built by hand, or the compact records
// of declared checks. Selecting reads only what it needs of each check (its name, a few flags),
// so that a large declared suite is read as its records; a check's whole entry is put together
// only for the checks that are listed or run.
class RegistryView {
 public:
  RegistryView(std::span<const CheckEntry> entries) : entries_(entries) {}
  RegistryView(const std::vector<CheckEntry>& entries) : entries_(entries) {}
  // Declared records put in name order, without two of one name (order_by_name).
  explicit RegistryView(std::span<const DeclaredCheck> declared)
      : declared_(declared), is_declared_(true) {}

  // Whether the names rise strictly from first to last, so that a name can be looked up.
  bool in_name_order() const { return is_declared_; }

  std::size_t size() const { return is_declared_ ? declared_.size() : entries_.size(); }

  std::string_view name(std::size_t i) const {
    return is_declared_ ? std::string_view(declared_[i].name) : entries_[i].descriptor.name;
  }
  bool is_benchmark(std::size_t i) const {
    return is_declared_ ? declared_[i].is_benchmark() : entries_[i].body.is_benchmark();
  }
  bool ignore(std::size_t i) const {
    return is_declared_ ? declared_[i].ignore() : entries_[i].descriptor.ignore;
  }
  bool abort_expected(std::size_t i) const {
    return is_declared_ ? declared_[i].abort_expected()
                        : entries_[i].descriptor.should_abort.expected();
  }

  // The whole entry at `i`.
  CheckEntry entry(std::size_t i) const {
    return is_declared_ ? declared_[i].entry() : entries_[i];
  }
  // Makes `check` the descriptor at `i`, reusing what it holds (DeclaredCheck::describe).
  void describe(std::size_t i, TestDescriptor& check) const {
    if (is_declared_) {
      declared_[i].describe(check);
    } else {
      check = entries_[i].descriptor;
    }
  }

 private:
  std::span<const CheckEntry> entries_;
  std::span<const DeclaredCheck> declared_;
  bool is_declared_ = false;
};

}  // namespace velk
