#pragma once

#include <string>
#include <vector>

#include "runner/registry/declared_checks.h"

namespace velk {

// The lines that refuse a registry with duplicate names, one per pair, each naming both
// declarations' file:line.
std::string duplicate_declaration_text(const std::vector<DuplicateDeclaration>& duplicates);

// run_registry over the checks declared in this executable (VELK_CHECK and its siblings), in name
// order. Two declarations with the same name end the process before anything else, with their
// positions on standard error and status 101. The `main` of velk::main calls this.
int run_declared_checks(int argc, char** argv);

}  // namespace velk
