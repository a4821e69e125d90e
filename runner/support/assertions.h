/*
 * The ordering and equality assertions hand compare a standard function object, the operator's
 * spelling and both operands; compare returns when the relation holds and otherwise ends in
 * fail_comparison. assert_ne tests equality itself, and assert_true has no operands to show, so it
 * goes to fail_assertion. The location is a default argument of the public functions, which makes
 * it the position of their caller; below them it is passed on unchanged.
 */
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "runner/support/abort.h"
#include "runner/support/debug_form.h"
#include "runner/support/source_location.h"

namespace velk {

namespace detail {
// Takes finished strings instead of the operands, so one ordinary function serves every pair of
// operand types.
[[noreturn]] void fail_comparison(std::string_view op, std::string_view custom_message,
                                  const std::string& left, const std::string& right,
                                  const SourceLocation& location);
[[noreturn]] void fail_assertion(std::string_view custom_message, const SourceLocation& location);
}  // namespace detail

namespace detail {
// `holds` alone decides and `op` is only printed, so each caller must pass two that agree, or the
// message names the wrong relation.
template <class Holds, class L, class R>
void compare(Holds holds, std::string_view op, const L& left, const R& right,
             std::string_view message, const SourceLocation& location) {
  // The debug forms are built only after a failure; an assertion that holds allocates no text for
  // them.
  if (!holds(left, right))
    fail_comparison(op, message, debug_form(left), debug_form(right), location);
}
}  // namespace detail

// These abort the calling check unless `left {op} right` holds. The abort message names both
// operands in debug form, and the custom message when one is given:
//   assertion `left < right` failed: queue drained too early
//     left: 7
//    right: 3
// The reported position is that of the call.
template <class L, class R>
void assert_eq(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  // The transparent equal_to<> compares the operands in their own types, with the usual arithmetic
  // conversions: with 32-bit int, -1 equals 4294967295u here.
  detail::compare(std::equal_to<>{}, "==", left, right, {}, location);
}

// The message is an argument like any other, so the caller evaluates it even when the assertion
// holds.
template <class L, class R>
void assert_eq(const L& left, const R& right, std::string_view message,
               SourceLocation location = SourceLocation::current()) {
  detail::compare(std::equal_to<>{}, "==", left, right, message, location);
}

template <class L, class R>
void assert_lt(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  // Strict: equal operands fail. Mixed signedness converts first, so -1 against 1u compares
  // 4294967295 < 1 and aborts, while the message still shows -1.
  detail::compare(std::less<>{}, "<", left, right, {}, location);
}

template <class L, class R>
void assert_lt(const L& left, const R& right, std::string_view message,
               SourceLocation location = SourceLocation::current()) {
  detail::compare(std::less<>{}, "<", left, right, message, location);
}

template <class L, class R>
void assert_le(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  // Uses the operands' own <= and not a negated >, so a floating-point NaN on either side fails
  // both this and assert_gt.
  detail::compare(std::less_equal<>{}, "<=", left, right, {}, location);
}

template <class L, class R>
void assert_le(const L& left, const R& right, std::string_view message,
               SourceLocation location = SourceLocation::current()) {
  detail::compare(std::less_equal<>{}, "<=", left, right, message, location);
}

template <class L, class R>
void assert_gt(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  // Needs operator> on the operands as given; they are not swapped to reuse <, so left and right
  // keep their places in the message.
  detail::compare(std::greater<>{}, ">", left, right, {}, location);
}

template <class L, class R>
void assert_gt(const L& left, const R& right, std::string_view message,
               SourceLocation location = SourceLocation::current()) {
  detail::compare(std::greater<>{}, ">", left, right, message, location);
}

template <class L, class R>
void assert_ge(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  detail::compare(std::greater_equal<>{}, ">=", left, right, {}, location);
}

template <class L, class R>
void assert_ge(const L& left, const R& right, std::string_view message,
               SourceLocation location = SourceLocation::current()) {
  detail::compare(std::greater_equal<>{}, ">=", left, right, message, location);
}

// Aborts unless left != right; the message shows the operator the assertion stands for, "!=".
template <class L, class R>
void assert_ne(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  // Tests with == and aborts when it is true, so the operand types need no != of their own; a NaN
  // compared with itself passes.
  if (left == right)
    detail::fail_comparison("!=", {}, debug_form(left), debug_form(right), location);
}

template <class L, class R>
void assert_ne(const L& left, const R& right, std::string_view message,
               SourceLocation location = SourceLocation::current()) {
  if (left == right) {
    detail::fail_comparison("!=", message, debug_form(left), debug_form(right), location);
  }
}

// Aborts the calling check unless `condition` holds: "assertion failed", or
// "assertion failed: {message}" with a message.
inline void assert_true(bool condition, SourceLocation location = SourceLocation::current()) {
  // The condition arrives already evaluated to a bool, so a failure can report only the message
  // and the position, not the values behind it.
  if (!condition) detail::fail_assertion({}, location);
}

inline void assert_true(bool condition, std::string_view message,
                        SourceLocation location = SourceLocation::current()) {
  if (!condition) detail::fail_assertion(message, location);
}

}  // namespace velk
