#pragma once

#include <cstdint>
#include <string_view>

#include "runner/registry/check_registry.h"

namespace velk {

// A declared check as the executable holds it (declare.h): the fields that selecting, listing and
// running it read, packed into one small record. Start-up reads every declared record to order
// them and find duplicate names, and a large suite's start-up time is the pages it touches: 40
// bytes a check instead of a whole CheckEntry (almost four times that) keeps a suite of 100,000
// checks at a few megabytes. A check whose entry the record cannot hold (a message, an explicit
// source span, a position out of range) refers to its whole entry instead, a constant that only
// then is emitted.
struct DeclaredCheck {
  enum Flag : std::uint8_t {
    kBenchmark = 1,
    kIgnore = 2,
    kShouldAbort = 4,
    kCompileOnly = 8,
    kExpectCompileError = 16,
    kWhole = 32,  // `whole` is set, and only the name, the flags and the kind besides
  };
  union Body {
    BodyResult (*check)(void*);
    BodyResult (*benchmark)(void*, Bencher&);
  };

  // What runs the check and where it was declared, or its whole entry.
  struct Compact {
    const char* source_path;  // the declaration's file, as the compiler recorded it
    Body body;
  };
  union Rest {
    Compact compact;
    const CheckEntry* whole;
  };

  std::string_view name;
  Rest rest{.whole = nullptr};
  std::uint32_t line = 0;  // of the declaration, also where its span ends
  std::uint16_t column = 0;
  std::uint8_t flags = 0;
  std::uint8_t kind = 0;  // a CheckKind

  constexpr bool has(Flag flag) const { return (flags & flag) != 0; }
  bool is_benchmark() const { return has(kBenchmark); }
  bool ignore() const { return has(kIgnore); }
  bool abort_expected() const { return has(kShouldAbort); }

  // The entry as it was declared, and its descriptor alone.
  CheckEntry entry() const;
  TestDescriptor descriptor() const;
  // Makes `check` this record's descriptor, reusing what it already holds: a listing describes
  // every check into one descriptor, and the checks of one file share their path.
  void describe(TestDescriptor& check) const;
};
static_assert(sizeof(DeclaredCheck) == 40, "a declared record is read by the hundred thousand");

namespace detail {

// The record of a declared `entry`, a constant with static storage that `whole` may point to, and
// whose body is `Function`'s. Whether it is a benchmark comes from the function's type: comparing
// a function's address with null is not a constant expression in every build (sanitizers).
template <auto Function>
constexpr DeclaredCheck compact(const CheckEntry& entry) {
  constexpr bool benchmark = kIsBenchmark<Function>;
  const TestDescriptor& check = entry.descriptor;
  DeclaredCheck record;
  record.name = check.name;
  std::uint8_t flags = 0;
  if (benchmark) flags |= DeclaredCheck::kBenchmark;
  if (check.ignore) flags |= DeclaredCheck::kIgnore;
  if (check.should_abort.expected()) flags |= DeclaredCheck::kShouldAbort;
  if (check.compile_only) flags |= DeclaredCheck::kCompileOnly;
  if (check.expect_compile_error) flags |= DeclaredCheck::kExpectCompileError;
  record.flags = flags;
  record.kind = static_cast<std::uint8_t>(check.kind);
  const bool fits = !check.ignore_message && check.should_abort.message.empty() &&
                    check.should_abort.kind != AbortExpectation::Kind::ExpectedWithMessage &&
                    check.name_fill == NameFill::NoFill && check.start_line <= UINT32_MAX &&
                    check.start_col <= UINT16_MAX && check.end_line == check.start_line &&
                    check.end_col == check.start_col &&
                    check.source_path.data()[check.source_path.size()] == '\0';
  if (!fits) {
    record.flags |= DeclaredCheck::kWhole;
    record.rest.whole = &entry;
    return record;
  }
  DeclaredCheck::Body body{nullptr};
  if constexpr (benchmark) {
    body.benchmark = entry.body.run_benchmark;
  } else {
    body.check = entry.body.run_check;
  }
  record.rest.compact = {check.source_path.data(), body};
  record.line = static_cast<std::uint32_t>(check.start_line);
  record.column = static_cast<std::uint16_t>(check.start_col);
  return record;
}

}  // namespace detail
}  // namespace velk
