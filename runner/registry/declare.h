#pragma once

// Declaring a check next to its code, with one statement at namespace scope in any source file:
//
//   VELK_CHECK("parser::accepts_empty") { velk::assert_eq(parse("").size(), 0u); }
//   VELK_CHECK("parser::rejects_bad", .should_abort("bad input")) { parse("\x01"); }
//   VELK_BENCHMARK("parser::throughput", bencher) { bencher.iter([] { parse(kBig); }); }
//   VELK_CHECK_FUNCTION("parser::round_trips", round_trips, .kind(velk::CheckKind::Integration));
//
// What follows the name are the modifiers of velk::DeclaredEntry, each starting with its dot. The
// entry is a constant (names are string literals, the body a function), recorded by the compiler
// in the section that declared_checks.h reads: nothing runs at start-up to register it, nothing is
// allocated and nothing is destroyed at exit. The source position recorded is the declaration's.

#include "runner/registry/declared_check.h"
#include "runner/support/source_location.h"

#define VELK_DETAIL_CAT2(a, b) a##b
#define VELK_DETAIL_CAT(a, b) VELK_DETAIL_CAT2(a, b)

// A declared check: its whole entry, a constant the compiler emits only when something refers to
// it, and the compact record of it (declared_check.h), constant-initialized in the `velk_checks`
// section and kept by the compiler and the linker although nothing names it. Records of every
// translation unit lie there one after the other, which is why the alignment is pinned: the
// compiler would otherwise be free to align objects more strictly and leave gaps.
#define VELK_DETAIL_DECLARE(record, function, name, ...)                                           \
  static constexpr ::velk::DeclaredEntry VELK_DETAIL_CAT(record, _whole) =                         \
      ::velk::detail::declare<&function>(name, ::velk::SourceLocation::current()) __VA_ARGS__;     \
  [[gnu::section("velk_checks"), gnu::used,                                                        \
    gnu::aligned(alignof(::velk::DeclaredCheck))]] static constinit ::velk::DeclaredCheck record = \
      ::velk::detail::compact(VELK_DETAIL_CAT(record, _whole))

#define VELK_DETAIL_CHECK(id, name, ...)                                   \
  static void id();                                                        \
  VELK_DETAIL_DECLARE(VELK_DETAIL_CAT(id, _entry), id, name, __VA_ARGS__); \
  static void id()

#define VELK_DETAIL_BENCHMARK(id, name, bencher, ...)                      \
  static void id(::velk::Bencher& bencher);                                \
  VELK_DETAIL_DECLARE(VELK_DETAIL_CAT(id, _entry), id, name, __VA_ARGS__); \
  static void id(::velk::Bencher& bencher)

// VELK_CHECK(name, modifiers...) { body }: a check whose body follows.
#define VELK_CHECK(name, ...) \
  VELK_DETAIL_CHECK(VELK_DETAIL_CAT(velk_check_, __COUNTER__), name, __VA_ARGS__)

// VELK_BENCHMARK(name, bencher, modifiers...) { body }: a benchmark; `bencher` names its
// velk::Bencher& parameter.
#define VELK_BENCHMARK(name, bencher, ...) \
  VELK_DETAIL_BENCHMARK(VELK_DETAIL_CAT(velk_bench_, __COUNTER__), name, bencher, __VA_ARGS__)

// VELK_CHECK_FUNCTION(name, function, modifiers...): an existing function as the body, a check
// (no parameters; returns nothing, a status or a velk::BodyResult) or a benchmark (takes a
// velk::Bencher&). Many entries can share one function.
#define VELK_CHECK_FUNCTION(name, function, ...) \
  VELK_DETAIL_DECLARE(VELK_DETAIL_CAT(velk_entry_, __COUNTER__), function, name, __VA_ARGS__)
