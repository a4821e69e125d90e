#pragma once

#include <span>
#include <vector>

#include "velk/check_registry.h"
#include "velk/detail/declared_check.h"

namespace velk {

// The entry a declaration wrote, as the runner runs it.
CheckEntry whole_entry(const DeclaredEntry& declared);

// Two declared entries with the same name.
struct DuplicateDeclaration {
  const DeclaredCheck* first = nullptr;
  const DeclaredCheck* second = nullptr;
};

// Puts `entries` in name order, in place, and returns every pair of neighbours that share a name.
// Entries usually come in declaration order (already sorted) or in its reverse, which cost one
// pass; anything else is sorted.
std::vector<DuplicateDeclaration> order_by_name(std::span<DeclaredCheck> entries);

// The entries that VELK_CHECK and its siblings declared in this executable, in the order the
// linker left them. Empty when none were declared.
std::span<DeclaredCheck> declared_entries();

}  // namespace velk
