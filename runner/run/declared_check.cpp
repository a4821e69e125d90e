/*
 * Expands a declared record into a full registry entry, either by copying the complete entry it
 * points to or by building one from its compact fields.
 */
#include "runner/run/declared_check.h"

namespace velk {

CheckEntry DeclaredCheck::entry() const {
  // Must come first: the code below reads rest.compact, which applies only without kWhole.
  if (has(kWhole)) return *rest.whole;
  CheckEntry entry;
  TestDescriptor& check = entry.descriptor;
  check.name = name;
  check.ignore = ignore();
  check.source_path = rest.compact.source_path;
  check.start_line = check.end_line = line;
  check.start_col = check.end_col = column;
  if (abort_expected()) check.should_abort.kind = AbortExpectation::Kind::Expected;
  check.compile_only = has(kCompileOnly);
  check.expect_compile_error = has(kExpectCompileError);
  check.kind = static_cast<CheckKind>(kind);
  if (is_benchmark()) {
    entry.body.run_benchmark = rest.compact.body.benchmark;
  } else {
    entry.body.run_check = rest.compact.body.check;
  }
  return entry;
}

}  // namespace velk
