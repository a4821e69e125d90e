#include "runner/entry/run_declared.h"

#include "runner/entry/run_registry.h"
#include "runner/support/output_stream.h"

namespace velk {
namespace {

std::string position(const TestDescriptor& check) {
  return std::string(check.source_path) + ":" + std::to_string(check.start_line);
}

}  // namespace

std::string duplicate_declaration_text(const std::vector<DuplicateDeclaration>& duplicates) {
  std::string text;
  for (const DuplicateDeclaration& duplicate : duplicates) {
    text += "error: two checks are named ";
    text += duplicate.first->descriptor.name;
    text += ": declared at " + position(duplicate.first->descriptor) + " and at " +
            position(duplicate.second->descriptor) + "\n";
  }
  return text;
}

int run_declared_checks(int argc, char** argv) {
  const std::span<CheckEntry> entries = declared_entries();
  const std::vector<DuplicateDeclaration> duplicates = order_by_name(entries);
  if (!duplicates.empty()) {
    FdOutputStream err(2);
    try {
      err.write(duplicate_declaration_text(duplicates));
    } catch (const OutputError&) {
      // Standard error is gone; the status still tells.
    }
    return 101;
  }
  return run_registry(argc, argv, entries);
}

}  // namespace velk
