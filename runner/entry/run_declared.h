#pragma once

#include <string>
#include <vector>

#include "runner/entry/run_declared_checks.h"
#include "runner/registry/declared_checks.h"

namespace velk {

// The lines that refuse a registry with duplicate names, one per pair, each naming both
// declarations' file:line.
std::string duplicate_declaration_text(const std::vector<DuplicateDeclaration>& duplicates);

}  // namespace velk
