#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "velk/bencher.h"
#include "velk/detail/kept_storage.h"
#include "velk/detail/source_location.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// What a body returns: nothing on success, or a failure text (treated exactly like an abort with
// that message).
using BodyResult = std::optional<std::string>;

// The failure text of a check function that returned a non-zero termination status.
std::string termination_status_failure(long long status);

// What runs for a registry entry: a check, or a benchmark that takes a Bencher. Plain function
// pointers and the state they are given, so that a declared entry is a constant: nothing runs to
// build it and nothing is destroyed at exit.
struct CheckBody {
  BodyResult (*run_check)(void* state) = nullptr;                // set for a check
  BodyResult (*run_benchmark)(void* state, Bencher&) = nullptr;  // set for a benchmark
  void* state = nullptr;  // the callable of an entry built at run time (kept storage)

  constexpr bool is_benchmark() const { return run_benchmark != nullptr; }
  BodyResult check() const { return run_check(state); }
  BodyResult benchmark(Bencher& bencher) const { return run_benchmark(state, bencher); }
};

// One entry of a registry: the descriptor and its body. The modifiers return the changed entry,
// so a registration reads as one expression:
//   velk::check("parser::rejects_empty", rejects_empty).should_abort("empty input")
// Texts given at run time are kept for the life of the process (kept_storage.h); in a constant
// expression (a declared check) they are literals and are referred to as they are.
struct CheckEntry {
  TestDescriptor descriptor;
  CheckBody body;

  constexpr CheckEntry ignored() && {
    descriptor.ignore = true;
    descriptor.ignore_message.reset();
    return std::move(*this);
  }
  constexpr CheckEntry ignored(std::string_view message) && {
    descriptor.ignore = true;
    descriptor.ignore_message = kept(message);
    return std::move(*this);
  }
  constexpr CheckEntry should_abort() && {
    descriptor.should_abort = {AbortExpectation::Kind::Expected, {}};
    return std::move(*this);
  }
  constexpr CheckEntry should_abort(std::string_view expected_message) && {
    descriptor.should_abort = {AbortExpectation::Kind::ExpectedWithMessage, kept(expected_message)};
    return std::move(*this);
  }
  constexpr CheckEntry kind(CheckKind kind) && {
    descriptor.kind = kind;
    return std::move(*this);
  }
  constexpr CheckEntry compile_only() && {
    descriptor.compile_only = true;
    return std::move(*this);
  }
  constexpr CheckEntry expect_compile_error() && {
    descriptor.expect_compile_error = true;
    return std::move(*this);
  }
  // The position of the check function's name in its source file: first character, and the
  // position just past the last one (lines and columns count from 1).
  constexpr CheckEntry declared_at(std::uint64_t line, std::uint64_t col, std::uint64_t end_line,
                                   std::uint64_t end_col) && {
    descriptor.start_line = line;
    descriptor.start_col = col;
    descriptor.end_line = end_line;
    descriptor.end_col = end_col;
    return std::move(*this);
  }

 private:
  static constexpr std::string_view kept(std::string_view text) {
    if (std::is_constant_evaluated()) return text;
    return detail::keep_text(text);
  }
};

// The static, ordered list of entries of one executable.
using CheckRegistry = std::span<const CheckEntry>;

namespace detail {

constexpr TestDescriptor describe(std::string_view name, const SourceLocation& at) {
  TestDescriptor descriptor;
  descriptor.name = name;
  descriptor.source_path = at.file_name();
  descriptor.start_line = at.line();
  descriptor.start_col = at.column();
  descriptor.end_line = at.line();
  descriptor.end_col = at.column();
  return descriptor;
}

// Applies the termination-status rule: a function returning nothing or status 0 succeeds, any
// other status fails with the termination-status text; a BodyResult passes through.
template <class Result>
BodyResult to_body_result(Result&& result) {
  if constexpr (std::is_same_v<std::decay_t<Result>, BodyResult>) {
    return std::forward<Result>(result);
  } else {
    static_assert(std::is_integral_v<std::decay_t<Result>>,
                  "a check returns nothing, a status number or a velk::BodyResult");
    if (result == 0) return std::nullopt;
    return termination_status_failure(static_cast<long long>(result));
  }
}

template <class Fn, class... Args>
BodyResult invoke_body(Fn& fn, Args&... args) {
  if constexpr (std::is_void_v<std::invoke_result_t<Fn&, Args&...>>) {
    fn(args...);
    return std::nullopt;
  } else {
    return to_body_result(fn(args...));
  }
}

// A callable without state (a function, a lambda without captures) needs no storage: its body
// makes it afresh.
template <class Fn>
constexpr bool kStateless = std::is_empty_v<Fn>&& std::is_default_constructible_v<Fn>;

template <class Fn>
BodyResult run_kept_check(void* state) {
  if constexpr (kStateless<Fn>) {
    Fn fn{};
    return invoke_body(fn);
  } else {
    return invoke_body(*static_cast<Fn*>(state));
  }
}

template <class Fn>
BodyResult run_kept_benchmark(void* state, Bencher& bencher) {
  if constexpr (kStateless<Fn>) {
    Fn fn{};
    return invoke_body(fn, bencher);
  } else {
    return invoke_body(*static_cast<Fn*>(state), bencher);
  }
}

template <class Fn>
void* keep_callable(Fn fn) {
  if constexpr (kStateless<Fn>) {
    return nullptr;
  } else {
    return keep(std::move(fn));
  }
}

}  // namespace detail

// Registers `fn` (no arguments; returns nothing, a status number or a BodyResult) as a check named
// `name`. The source position defaults to the registration call.
template <std::invocable Fn>
CheckEntry check(std::string_view name, Fn fn, SourceLocation at = SourceLocation::current()) {
  CheckBody body;
  body.run_check = &detail::run_kept_check<Fn>;
  body.state = detail::keep_callable(std::move(fn));
  return CheckEntry{detail::describe(detail::keep_text(name), at), body};
}

// Registers `fn` (takes a velk::Bencher&) as a benchmark named `name`.
template <std::invocable<Bencher&> Fn>
CheckEntry benchmark(std::string_view name, Fn fn, SourceLocation at = SourceLocation::current()) {
  CheckBody body;
  body.run_benchmark = &detail::run_kept_benchmark<Fn>;
  body.state = detail::keep_callable(std::move(fn));
  return CheckEntry{detail::describe(detail::keep_text(name), at), body};
}

}  // namespace velk
