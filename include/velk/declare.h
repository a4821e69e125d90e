#pragma once

// Declaring a check next to its code, with one statement at namespace scope in any source file:
//
//   VELK_CHECK("parser::accepts_empty") { velk::assert_eq(parse("").size(), 0u); }
//   VELK_CHECK("parser::rejects_bad", .should_abort("bad input")) { parse("\x01"); }
//   VELK_BENCHMARK("parser::throughput", bencher) { bencher.iter([] { parse(kBig); }); }
//   VELK_CHECK_FUNCTION("parser::round_trips", round_trips, .kind(velk::CheckKind::Integration));
//   VELK_CHECK_F("db::insert", Database, db) { db.insert(1); velk::assert_eq(db.size(), 1u); }
//   VELK_CHECK_CASES("parse::dates", kDates, [](const DateCase& row) { ... });
//   VELK_CHECK_TYPES("containers::push", T, (std::vector<int>, std::deque<int>)) { T c; ... }
//
// What follows the name are the modifiers of velk::DeclaredEntry, each starting with its dot. The
// entry is a constant (names are string literals, the body a function), recorded by the compiler
// in the section that runner/registry/declared_checks.cpp reads: nothing runs at start-up to
// register it, nothing is allocated and nothing is destroyed at exit. The source position recorded
// is the declaration's.

#include "velk/detail/case_table.h"
#include "velk/detail/declared_check.h"
#include "velk/detail/fixture_body.h"
#include "velk/detail/source_location.h"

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

// The body takes the fixture; what runs it makes the fixture first (fixture_body.h).
#define VELK_DETAIL_CHECK_F(id, name, Fixture, fixture, ...)                                    \
  static void id([[maybe_unused]] Fixture& fixture);                                            \
  VELK_DETAIL_DECLARE(VELK_DETAIL_CAT(id, _entry), (::velk::detail::with_fixture<Fixture, id>), \
                      name, __VA_ARGS__);                                                       \
  static void id([[maybe_unused]] Fixture& fixture)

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

// VELK_CHECK_F(name, Fixture, fixture, modifiers...) { body }: a check whose body gets a fresh
// `Fixture` (default-constructed on the check's thread, destroyed after the body however it
// ends) as `fixture`, a Fixture&. A constructor that throws or aborts fails the check with its
// message. A fixture type whose name holds a comma goes through an alias.
#define VELK_CHECK_F(name, Fixture, fixture, ...)                                        \
  VELK_DETAIL_CHECK_F(VELK_DETAIL_CAT(velk_check_, __COUNTER__), name, Fixture, fixture, \
                      __VA_ARGS__)

// The record of a table of cases, in the `velk_tables` section that runner/registry/case_tables.cpp
// reads, laid out as the `velk_checks` records are.
#define VELK_DETAIL_TABLE_RECORD(record)    \
  [[gnu::section("velk_tables"), gnu::used, \
    gnu::aligned(                           \
        alignof(::velk::DeclaredTable))]] static constinit const ::velk::DeclaredTable record

// VELK_CHECK_CASES(name, rows, body);: one check per row of `rows`, named "{name}::{label}": the
// row's `name` member when it has one, else its index in brackets ("parse::dates::[0]"). `rows`
// is a container or an array with static storage (a global or a static variable) that a
// range-for goes through; `body` a callable without captures that takes a row
// (`[](const Row& row) { ... }`). Each row is a check of its own: it runs on its own thread and is
// listed, filtered and sharded alone, and a bad row fails only itself. The rows are read at start.
// The macro names a constant, and what follows it is a call that makes the constant: the body is
// then code of its own rather than a macro's argument, so that assertions in it report their own
// lines.
#define VELK_CHECK_CASES                                                \
  VELK_DETAIL_TABLE_RECORD(VELK_DETAIL_CAT(velk_cases_, __COUNTER__)) = \
      ::velk::detail::declare_cases

#define VELK_DETAIL_STRIP(...) __VA_ARGS__

#define VELK_DETAIL_CHECK_TYPES(id, name, T, types)              \
  template <class T>                                             \
  static void id();                                              \
  VELK_DETAIL_TABLE_RECORD(VELK_DETAIL_CAT(id, _entry)) =        \
      ::velk::detail::declare_types<VELK_DETAIL_STRIP types>(    \
          name, []<class VelkType>() { return &id<VelkType>; }); \
  template <class T>                                             \
  static void id()

// VELK_CHECK_TYPES(name, T, (Types...)) { body }: one check per type of the parenthesized list,
// the body a function template with `T` as its type parameter, each check named after its type
// as the compiler spells it, in angle brackets: "containers::push<std::vector<int>>".
#define VELK_CHECK_TYPES(name, T, types) \
  VELK_DETAIL_CHECK_TYPES(VELK_DETAIL_CAT(velk_check_, __COUNTER__), name, T, types)
