#pragma once

#include <cstdint>
#include <type_traits>

#include "velk/bencher.h"
#include "velk/check_kind.h"
#include "velk/detail/source_location.h"
#include "velk/detail/text_ref.h"

namespace velk {

struct CheckEntry;
struct TestDescriptor;

namespace detail {

// Where a declared body leaves a failure it returns rather than aborts with: a non-zero status or
// a failure text (a velk::BodyResult). The runner defines it; a body only hands it on.
struct BodyOutcome;
void fail_body(BodyOutcome& outcome, TextRef text);
void fail_body_status(BodyOutcome& outcome, long long status);

}  // namespace detail

// What runs a declared check or benchmark: a plain function, so that the record is a constant.
union DeclaredBody {
  void (*check)(detail::BodyOutcome&);
  void (*benchmark)(detail::BodyOutcome&, Bencher&);
};

// The whole entry of a declared check, as the declaration wrote it (declare.h): a constant whose
// texts are string literals. The modifiers return the changed entry, so a declaration reads as
// one expression: VELK_CHECK("parser::rejects_empty", .should_abort("empty input")).
struct DeclaredEntry {
  enum class Abort : std::uint8_t { NotExpected, Expected, ExpectedWithMessage };

  TextRef name;
  const char* source_path = "";
  std::uint64_t start_line = 0;
  std::uint64_t start_col = 0;
  std::uint64_t end_line = 0;
  std::uint64_t end_col = 0;
  bool ignore = false;
  bool has_ignore_message = false;
  TextRef ignore_message;
  Abort abort_kind = Abort::NotExpected;
  TextRef abort_message;
  bool is_compile_only = false;
  bool expects_compile_error = false;
  CheckKind check_kind = CheckKind::Unit;
  bool is_benchmark = false;
  DeclaredBody body{nullptr};

  constexpr DeclaredEntry ignored() && {
    ignore = true;
    has_ignore_message = false;
    ignore_message = {};
    return *this;
  }
  constexpr DeclaredEntry ignored(TextRef message) && {
    ignore = true;
    has_ignore_message = true;
    ignore_message = message;
    return *this;
  }
  constexpr DeclaredEntry should_abort() && {
    abort_kind = Abort::Expected;
    abort_message = {};
    return *this;
  }
  constexpr DeclaredEntry should_abort(TextRef expected_message) && {
    abort_kind = Abort::ExpectedWithMessage;
    abort_message = expected_message;
    return *this;
  }
  constexpr DeclaredEntry kind(CheckKind kind) && {
    check_kind = kind;
    return *this;
  }
  constexpr DeclaredEntry compile_only() && {
    is_compile_only = true;
    return *this;
  }
  constexpr DeclaredEntry expect_compile_error() && {
    expects_compile_error = true;
    return *this;
  }
  // The position of the check function's name in its source file: first character, and the
  // position just past the last one (lines and columns count from 1).
  constexpr DeclaredEntry declared_at(std::uint64_t line, std::uint64_t col,
                                      std::uint64_t end_line_, std::uint64_t end_col_) && {
    start_line = line;
    start_col = col;
    end_line = end_line_;
    end_col = end_col_;
    return *this;
  }
};

// A declared check as the executable holds it (declare.h): the fields that selecting, listing and
// running it read, packed into one small record. Start-up reads every declared record to order
// them and find duplicate names, and a large suite's start-up time is the pages it touches: 40
// bytes a check instead of a whole entry (almost four times that) keeps a suite of 100,000 checks
// at a few megabytes. A check whose entry the record cannot hold (a message, an explicit source
// span, a position out of range) refers to its whole entry instead, a constant that only then is
// emitted.
struct DeclaredCheck {
  enum Flag : std::uint8_t {
    kBenchmark = 1,
    kIgnore = 2,
    kShouldAbort = 4,
    kCompileOnly = 8,
    kExpectCompileError = 16,
    kWhole = 32,  // `whole` is set, and only the name, the flags and the kind besides
    kBuilt = 64,  // `built` is set: an entry put together at start (a row of a table of cases)
  };

  // What runs the check and where it was declared, or its whole entry.
  struct Compact {
    const char* source_path;  // the declaration's file, as the compiler recorded it
    DeclaredBody body;
  };
  union Rest {
    Compact compact;
    const DeclaredEntry* whole;
    const CheckEntry* built;
  };

  TextRef name;
  Rest rest{.whole = nullptr};
  std::uint32_t line = 0;  // of the declaration, also where its span ends
  std::uint16_t column = 0;
  std::uint8_t flags = 0;
  std::uint8_t kind = 0;  // a CheckKind

  constexpr bool has(Flag flag) const { return (flags & flag) != 0; }
  bool is_benchmark() const { return has(kBenchmark); }
  bool ignore() const { return has(kIgnore); }
  bool abort_expected() const { return has(kShouldAbort); }

  // The entry as it was declared, and its descriptor alone (defined with the runner, which knows
  // those types).
  CheckEntry entry() const;
  TestDescriptor descriptor() const;
  // Makes `check` this record's descriptor, reusing what it already holds: a listing describes
  // every check into one descriptor, and the checks of one file share their path.
  void describe(TestDescriptor& check) const;
};
static_assert(sizeof(DeclaredCheck) == 40, "a declared record is read by the hundred thousand");

namespace detail {

// Whether a declared check's function is a benchmark's: it takes a Bencher.
template <auto Function>
constexpr bool kIsBenchmark = requires(Bencher& bencher) {
  Function(bencher);
};

// Hands what a body returned to the runner: nothing, a status (0 succeeds) or a velk::BodyResult
// (an optional failure text).
template <class Result>
void take_body_result(BodyOutcome& outcome, const Result& result) {
  if constexpr (std::is_integral_v<Result>) {
    if (result != 0) fail_body_status(outcome, static_cast<long long>(result));
  } else {
    static_assert(
        requires {
          result.has_value();
          TextRef(*result);
        },
        "a check returns nothing, a status number or a velk::BodyResult");
    if (result.has_value()) fail_body(outcome, TextRef(*result));
  }
}

template <auto Function>
void call_declared(BodyOutcome& outcome) {
  auto function = Function;
  if constexpr (std::is_void_v<decltype(function())>) {
    function();
  } else {
    take_body_result(outcome, function());
  }
}

template <auto Function>
void call_declared_benchmark(BodyOutcome& outcome, Bencher& bencher) {
  auto function = Function;
  if constexpr (std::is_void_v<decltype(function(bencher))>) {
    function(bencher);
  } else {
    take_body_result(outcome, function(bencher));
  }
}

// The entry of a declared check (declare.h): a constant, naming `Function` as its body, a check
// or, when it takes a Bencher, a benchmark.
template <auto Function>
constexpr DeclaredEntry declare(TextRef name, const SourceLocation& at) {
  DeclaredEntry entry;
  entry.name = name;
  entry.source_path = at.file_name();
  entry.start_line = entry.end_line = at.line();
  entry.start_col = entry.end_col = at.column();
  if constexpr (kIsBenchmark<Function>) {
    entry.is_benchmark = true;
    entry.body.benchmark = &call_declared_benchmark<Function>;
  } else {
    static_assert(
        requires { Function(); },
        "a check function takes nothing, a benchmark function a velk::Bencher&");
    entry.body.check = &call_declared<Function>;
  }
  return entry;
}

// The record of a declared `entry`, a constant with static storage that `whole` may point to. Not
// a template: one instantiation less for every declared check.
constexpr DeclaredCheck compact(const DeclaredEntry& entry) {
  DeclaredCheck record;
  record.name = entry.name;
  std::uint8_t flags = 0;
  if (entry.is_benchmark) flags |= DeclaredCheck::kBenchmark;
  if (entry.ignore) flags |= DeclaredCheck::kIgnore;
  if (entry.abort_kind != DeclaredEntry::Abort::NotExpected) flags |= DeclaredCheck::kShouldAbort;
  if (entry.is_compile_only) flags |= DeclaredCheck::kCompileOnly;
  if (entry.expects_compile_error) flags |= DeclaredCheck::kExpectCompileError;
  record.flags = flags;
  record.kind = static_cast<std::uint8_t>(entry.check_kind);
  const bool fits = !entry.has_ignore_message && !entry.abort_message.size() &&
                    entry.abort_kind != DeclaredEntry::Abort::ExpectedWithMessage &&
                    entry.start_line <= UINT32_MAX && entry.start_col <= UINT16_MAX &&
                    entry.end_line == entry.start_line && entry.end_col == entry.start_col;
  if (!fits) {
    record.flags |= DeclaredCheck::kWhole;
    record.rest.whole = &entry;
    return record;
  }
  record.rest.compact = {entry.source_path, entry.body};
  record.line = static_cast<std::uint32_t>(entry.start_line);
  record.column = static_cast<std::uint16_t>(entry.start_col);
  return record;
}

}  // namespace detail
}  // namespace velk
