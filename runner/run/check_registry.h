#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <type_traits>
#include <utility>

#include "runner/run/bencher.h"
#include "runner/run/test_descriptor.h"

namespace velk {

// What a body returns: nothing on success, or a failure text (treated exactly like an abort with
// that message).
using BodyResult = std::optional<std::string>;

// The failure text of a check function that returned a non-zero termination status.
std::string termination_status_failure(long long status);

// What runs for a registry entry: a check, or a benchmark that takes a Bencher.
struct CheckBody {
  std::function<BodyResult()> check;              // set for a check
  std::function<BodyResult(Bencher&)> benchmark;  // set for a benchmark

  bool is_benchmark() const { return static_cast<bool>(benchmark); }
};

// One entry of a registry: the descriptor and its body. The modifiers return the changed entry,
// so a registration reads as one expression:
//   velk::check("parser::rejects_empty", rejects_empty).should_abort("empty input")
struct CheckEntry {
  TestDescriptor descriptor;
  CheckBody body;

  CheckEntry ignored(std::optional<std::string> message = std::nullopt) &&;
  CheckEntry should_abort() &&;
  CheckEntry should_abort(std::string expected_message) &&;
  CheckEntry kind(CheckKind kind) &&;
  CheckEntry compile_only() &&;
  CheckEntry expect_compile_error() &&;
  // The position of the check function's name in its source file: first character, and the
  // position just past the last one (lines and columns count from 1).
  CheckEntry declared_at(std::uint64_t line, std::uint64_t col, std::uint64_t end_line,
                         std::uint64_t end_col) &&;
};

// The static, ordered list of entries of one executable.
using CheckRegistry = std::span<const CheckEntry>;

namespace detail {
TestDescriptor describe(std::string name, const std::source_location& at);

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
}  // namespace detail

// Registers `fn` (no arguments; returns nothing, a status number or a BodyResult) as a check named
// `name`. The source position defaults to the registration call.
template <std::invocable Fn>
CheckEntry check(std::string name, Fn fn,
                 std::source_location at = std::source_location::current()) {
  return CheckEntry{detail::describe(std::move(name), at),
                    CheckBody{[fn]() mutable { return detail::invoke_body(fn); }, {}}};
}

// Registers `fn` (takes a velk::Bencher&) as a benchmark named `name`.
template <std::invocable<Bencher&> Fn>
CheckEntry benchmark(std::string name, Fn fn,
                     std::source_location at = std::source_location::current()) {
  return CheckEntry{
      detail::describe(std::move(name), at),
      CheckBody{{}, [fn](Bencher& bencher) mutable { return detail::invoke_body(fn, bencher); }}};
}

}  // namespace velk
