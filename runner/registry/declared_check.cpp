/*
 * Turns declared records back into the entries and descriptors that the runner works with. A
 * record holds a built entry, a reference to a whole declaration, or compact fields, and its flags
 * tell which; describe() and entry() test them in the same order. Bodies run through two glue
 * functions, each of which owns the BodyOutcome that the body writes its result into.
 */
#include "velk/detail/declared_check.h"

#include <string>
#include <string_view>
#include <utility>

#include "runner/registry/body_outcome.h"
#include "velk/check_registry.h"
#include "velk/detail/declared_checks.h"

namespace velk {

namespace detail {

void fail_body(BodyOutcome& outcome, TextRef text) { outcome.result = std::string(text); }

void fail_body_status(BodyOutcome& outcome, long long status) {
  outcome.result = termination_status_failure(status);
}

// The runner calls every body as a CheckBody; a declared body is the state of one of these. They
// sit between the runner and the body, as call glue that backtraces leave out.
BodyResult run_declared_body(void* state) {
  BodyOutcome outcome;
  // Undoes the cast in body_of: the state is the function's own address, not a pointer to data.
  reinterpret_cast<void (*)(BodyOutcome&)>(state)(outcome);
  // The result is a member, which a plain return would copy.
  return std::move(outcome.result);
}

BodyResult run_declared_benchmark(void* state, Bencher& bencher) {
  BodyOutcome outcome;
  reinterpret_cast<void (*)(BodyOutcome&, Bencher&)>(state)(outcome, bencher);
  return std::move(outcome.result);
}

}  // namespace detail

namespace {

// `benchmark` picks both the glue and the member read from `body`, so the glue casts the state
// back to the type it had.
CheckBody body_of(DeclaredBody body, bool benchmark) {
  CheckBody run;
  if (benchmark) {
    run.run_benchmark = &detail::run_declared_benchmark;
    run.state = reinterpret_cast<void*>(body.benchmark);
  } else {
    run.run_check = &detail::run_declared_body;
    run.state = reinterpret_cast<void*>(body.check);
  }
  return run;
}

}  // namespace

CheckEntry whole_entry(const DeclaredEntry& declared) {
  TestDescriptor check;
  check.name = declared.name;
  check.ignore = declared.ignore;
  // The flag keeps an ignore without a message apart from one whose message is empty.
  if (declared.has_ignore_message) check.ignore_message = std::string_view(declared.ignore_message);
  check.source_path = declared.source_path;
  check.start_line = declared.start_line;
  check.start_col = declared.start_col;
  check.end_line = declared.end_line;
  check.end_col = declared.end_col;
  switch (declared.abort_kind) {
    case DeclaredEntry::Abort::NotExpected:
      break;
    case DeclaredEntry::Abort::Expected:
      check.should_abort = {AbortExpectation::Kind::Expected, {}};
      break;
    case DeclaredEntry::Abort::ExpectedWithMessage:
      check.should_abort = {AbortExpectation::Kind::ExpectedWithMessage, declared.abort_message};
      break;
  }
  check.compile_only = declared.is_compile_only;
  check.expect_compile_error = declared.expects_compile_error;
  check.kind = declared.check_kind;
  return CheckEntry{check, body_of(declared.body, declared.is_benchmark)};
}

TestDescriptor DeclaredCheck::descriptor() const {
  TestDescriptor check;
  describe(check);
  return check;
}

void DeclaredCheck::describe(TestDescriptor& check) const {
  if (has(kBuilt)) {
    check = rest.built->descriptor;
    return;
  }
  if (has(kWhole)) {
    check = whole_entry(*rest.whole).descriptor;
    return;
  }
  // `check` may still describe another check, so fields that a compact record has no value for are
  // reset too.
  check.name = name;
  check.name_fill = NameFill::NoFill;
  check.ignore = ignore();
  check.ignore_message.reset();
  // Compares addresses, not characters: while the path pointer stays the same, the path is not
  // assigned again.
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
  if (has(kBuilt)) return *rest.built;
  if (has(kWhole)) return whole_entry(*rest.whole);
  return CheckEntry{descriptor(), body_of(rest.compact.body, is_benchmark())};
}

}  // namespace velk
