#include "runner/entry/run_declared.h"

#include <utility>

#include "protocol/exit_status.h"
#include "runner/registry/case_tables.h"
#include "text/output_stream.h"
#include "velk/run_registry.h"

namespace velk {
namespace {

std::string position(const TestDescriptor& check) {
  return std::string(check.source_path) + ":" + std::to_string(check.start_line);
}

}  // namespace

std::string duplicate_declaration_text(const std::vector<DuplicateDeclaration>& duplicates) {
  std::string text;
  for (const DuplicateDeclaration& duplicate : duplicates) {
    // In source order, whatever order the linker left them in.
    const CheckEntry first_entry = duplicate.first->entry();
    const CheckEntry second_entry = duplicate.second->entry();
    const TestDescriptor* first = &first_entry.descriptor;
    const TestDescriptor* second = &second_entry.descriptor;
    if (std::pair(second->source_path, second->start_line) <
        std::pair(first->source_path, first->start_line)) {
      std::swap(first, second);
    }
    text += "error: two checks are named ";
    text += first->name;
    text += ": declared at " + position(*first) + " and at " + position(*second) + "\n";
  }
  return text;
}

int run_declared_checks(int argc, char** argv) {
  // A table of cases becomes its rows' checks before names are ordered, so that a row's name
  // that another check has too is a duplicate like any.
  const std::span<DeclaredCheck> entries = with_case_tables(declared_entries(), declared_tables());
  const std::vector<DuplicateDeclaration> duplicates = order_by_name(entries);
  if (!duplicates.empty()) {
    FdOutputStream err(2);
    try {
      err.write(duplicate_declaration_text(duplicates));
    } catch (const OutputError&) {
      // Standard error is gone; the status still tells.
    }
    return kFailureExitStatus;
  }
  return run_registry_view(argc, argv, RegistryView(std::span<const DeclaredCheck>(entries)));
}

}  // namespace velk
