#pragma once

#include <string>
#include <vector>

#include "velk/detail/declared_checks.h"
#include "velk/run_declared_checks.h"

namespace velk {

// The lines that refuse a registry with duplicate names, one per pair, each naming both
// declarations' file:line.
std::string duplicate_declaration_text(const std::vector<DuplicateDeclaration>& duplicates);

}  // namespace velk
