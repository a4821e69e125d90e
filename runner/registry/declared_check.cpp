#include "runner/registry/declared_check.h"

namespace velk {

TestDescriptor DeclaredCheck::descriptor() const {
  TestDescriptor check;
  describe(check);
  return check;
}

void DeclaredCheck::describe(TestDescriptor& check) const {
  if (has(kWhole)) {
    check = rest.whole->descriptor;
    return;
  }
  check.name = name;
  check.name_fill = NameFill::NoFill;
  check.ignore = ignore();
  check.ignore_message.reset();
  if (check.source_path.data() != rest.compact.source_path) {
    check.source_path = rest.compact.source_path;
  }
  check.start_line = check.end_line = line;
  check.start_col = check.end_col = column;
  check.should_abort = {
      abort_expected() ? AbortExpectation::Kind::Expected : AbortExpectation::Kind::NotExpected,
      {}};
  check.compile_only = has(kCompileOnly);
  check.expect_compile_error = has(kExpectCompileError);
  check.kind = static_cast<CheckKind>(kind);
}

CheckEntry DeclaredCheck::entry() const {
  if (has(kWhole)) return *rest.whole;
  CheckEntry entry{descriptor(), {}};
  if (is_benchmark()) {
    entry.body.run_benchmark = rest.compact.body.benchmark;
  } else {
    entry.body.run_check = rest.compact.body.check;
  }
  return entry;
}

}  // namespace velk
