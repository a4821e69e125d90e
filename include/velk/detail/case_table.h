#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "velk/detail/declared_check.h"
#include "velk/detail/source_location.h"
#include "velk/detail/text_ref.h"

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
  TextRef (*label)(const void* rows, std::size_t index);
  // Runs row `index`, leaving a returned failure (a status, a failure text) in `outcome`.
  void (*run)(const void* rows, std::size_t index, detail::BodyOutcome& outcome);
  Naming naming = Naming::Member;
};

// A declared table of cases as the executable holds it: a constant in the `velk_tables` section
// (declare.h), beside the records of single checks. Its rows are known only at run time, so it
// stands for as many checks as its container holds when the registry is put together at start
// (case_tables.h).
struct DeclaredTable {
  TextRef name;
  const void* rows = nullptr;  // the container, with static storage
  const CaseTable* cases = nullptr;
  const char* source_path = nullptr;
  std::uint32_t line = 0;
  std::uint16_t column = 0;
};

namespace detail {

inline constexpr std::size_t kNoText = ~std::size_t{0};

// Where `part` first occurs in `text` at or after `from`, or kNoText.
constexpr std::size_t find_text(TextRef text, TextRef part, std::size_t from) {
  for (std::size_t at = from; at + part.size() <= text.size(); ++at) {
    if (TextRef(text.data() + at, part.size()) == part) return at;
  }
  return kNoText;
}

template <class Row>
concept NamedRow = requires(const Row& row) {
  TextRef(row.name);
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
  static TextRef label(const void* rows, std::size_t index) {
    if constexpr (NamedRow<std::remove_cvref_t<decltype(row(rows, 0))>>) {
      return TextRef(row(rows, index).name);
    } else {
      return {};
    }
  }
  static void run(const void* rows, std::size_t index, BodyOutcome& outcome) {
    Body body{};
    if constexpr (std::is_void_v<decltype(body(row(rows, index)))>) {
      body(row(rows, index));
    } else {
      take_body_result(outcome, body(row(rows, index)));
    }
  }
  static constexpr CaseTable table{&size, &label, &run, CaseTable::Naming::Member};
};

// The declared table named `name` of `rows`, each run by `body`, at `at`.
template <class Rows, class Body>
constexpr DeclaredTable declare_cases(TextRef name, const Rows& rows, Body,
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
constexpr TextRef spelled_type_name() {
  constexpr TextRef signature = __PRETTY_FUNCTION__;
  constexpr std::size_t start = find_text(signature, "T = ", 0) + 4;
  // GCC goes on with the other names the signature uses ("; velk::TextRef = ..."), clang closes
  // the bracket.
  constexpr std::size_t more = find_text(signature, "; ", start);
  constexpr std::size_t end = more != kNoText ? more : signature.size() - 1;
  return TextRef(signature.data() + start, end - start);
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
  static TextRef label(const void*, std::size_t index) {
    constexpr TextRef names[] = {spelled_type_name<Types>()...};
    return names[index];
  }
  static void run(const void*, std::size_t index, BodyOutcome&) {
    constexpr void (*bodies[])() = {&run_type<Types>...};
    bodies[index]();
  }
  static constexpr CaseTable table{&size, &label, &run, CaseTable::Naming::Type};
};

// The declared table named `name` of the types `Types`, each run by `Run`, at `at`.
template <class... Types, class Run>
constexpr DeclaredTable declare_types(TextRef name, Run,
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
