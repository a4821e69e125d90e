#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "runner/registry/check_registry.h"
#include "runner/support/source_location.h"

namespace velk {

// What a table of cases can be asked (VELK_CHECK_CASES, VELK_CHECK_TYPES): how many rows its
// container holds, how a row names itself, and the body run for a row. Functions of the table's
// types, given the container; one constant per table.
struct CaseTable {
  enum class Naming {
    Member,  // "{table}::{label}": a row's `name` member, or its index in brackets ("[0]")
    Type,    // "{table}<{label}>": the row's type
  };
  std::size_t (*size)(const void* rows);
  // The label of row `index` where the row names itself, else empty (the row's index then).
  std::string_view (*label)(const void* rows, std::size_t index);
  BodyResult (*run)(const void* rows, std::size_t index);
  Naming naming = Naming::Member;
};

// A declared table of cases as the executable holds it: a constant in the `velk_tables` section
// (declare.h), beside the records of single checks. Its rows are known only at run time, so it
// stands for as many checks as its container holds when the registry is put together at start
// (case_tables.h).
struct DeclaredTable {
  std::string_view name;
  const void* rows = nullptr;  // the container, with static storage
  const CaseTable* cases = nullptr;
  const char* source_path = nullptr;
  std::uint32_t line = 0;
  std::uint16_t column = 0;
};

namespace detail {

template <class Row>
concept NamedRow = requires(const Row& row) {
  std::string_view(row.name);
};

// The table of a `Rows` container (anything a range-for goes through; random access when it has
// data(), as vectors, arrays and spans do), each row run by a `Body`, a callable without state.
template <class Rows, class Body>
struct ValueCases {
  static const auto& row(const void* rows, std::size_t index) {
    const Rows& all = *static_cast<const Rows*>(rows);
    if constexpr (std::is_array_v<Rows> || requires { all.data(); }) {
      return all[index];
    } else {
      auto it = all.begin();
      for (; index > 0; --index) ++it;
      return *it;
    }
  }
  static std::size_t size(const void* rows) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& row : *static_cast<const Rows*>(rows)) ++count;
    return count;
  }
  static std::string_view label(const void* rows, std::size_t index) {
    if constexpr (NamedRow<std::remove_cvref_t<decltype(row(rows, 0))>>) {
      return std::string_view(row(rows, index).name);
    } else {
      return {};
    }
  }
  static BodyResult run(const void* rows, std::size_t index) {
    Body body{};
    return invoke_body(body, row(rows, index));
  }
  static constexpr CaseTable table{&size, &label, &run, CaseTable::Naming::Member};
};

// The declared table named `name` of `rows`, each run by `body`, at `at`.
template <class Rows, class Body>
constexpr DeclaredTable declare_cases(std::string_view name, const Rows& rows, Body,
                                      SourceLocation at = SourceLocation::current()) {
  static_assert(std::is_empty_v<Body> && std::is_default_constructible_v<Body>,
                "the body of a table of cases captures nothing: it is made afresh for each row");
  return DeclaredTable{name,
                       &rows,
                       &ValueCases<Rows, Body>::table,
                       at.file_name(),
                       static_cast<std::uint32_t>(at.line()),
                       static_cast<std::uint16_t>(at.column())};
}

// The name of type `T` as the compiler spells it in this function's signature.
template <class T>
constexpr std::string_view spelled_type_name() {
  constexpr std::string_view signature = __PRETTY_FUNCTION__;
  constexpr std::string_view key = "T = ";
  constexpr std::size_t start = signature.find(key) + key.size();
  // GCC goes on with the other names the signature uses ("; std::string_view = ..."), clang
  // closes the bracket.
  constexpr std::size_t more = signature.rfind("; std::string_view");
  constexpr std::size_t end = more != std::string_view::npos ? more : signature.size() - 1;
  return signature.substr(start, end - start);
}

// The table of the types `Types` (no container), each row run by the body function that
// `Run{}.operator()<Type>()` gives.
template <class Run, class... Types>
struct TypeCases {
  template <class Type>
  static void run_type() {
    Run{}.template operator()<Type>()();
  }
  static std::size_t size(const void*) { return sizeof...(Types); }
  static std::string_view label(const void*, std::size_t index) {
    constexpr std::string_view names[] = {spelled_type_name<Types>()...};
    return names[index];
  }
  static BodyResult run(const void*, std::size_t index) {
    constexpr void (*bodies[])() = {&run_type<Types>...};
    bodies[index]();
    return std::nullopt;
  }
  static constexpr CaseTable table{&size, &label, &run, CaseTable::Naming::Type};
};

// The declared table named `name` of the types `Types`, each run by `Run`, at `at`.
template <class... Types, class Run>
constexpr DeclaredTable declare_types(std::string_view name, Run,
                                      SourceLocation at = SourceLocation::current()) {
  return DeclaredTable{name,
                       nullptr,
                       &TypeCases<Run, Types...>::table,
                       at.file_name(),
                       static_cast<std::uint32_t>(at.line()),
                       static_cast<std::uint16_t>(at.column())};
}

}  // namespace detail
}  // namespace velk
