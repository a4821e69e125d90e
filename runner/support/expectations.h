#pragma once

#include "runner/support/debug_form.h"
#include "runner/support/source_location.h"
#include "runner/support/text_ref.h"

namespace velk {

namespace detail {
// Out of line: write the fault report of a failed expectation where the calling thread's output
// goes and count it for the check the thread works for. Nothing is thrown.
void note_failed_comparison(TextRef op, TextRef custom_message, TextRef left, TextRef right,
                            const SourceLocation& location);
void note_failed_expectation(TextRef custom_message, const SourceLocation& location);
}  // namespace detail

// Expectations: the assertions' comparisons, except that a failure does not end the check. The
// fault report is written where it happens, in the assertions' shape with the word "expectation":
//   expectation `left == right` failed: queue drained too early
//     left: 7
//    right: 3
// and the check goes on. When its body has ended, a check with failed expectations fails with
// "1 expectation failed" or "{n} expectations failed", unless it has already failed otherwise
// (an abort keeps its own message). Expectations on threads the check starts count for the
// check. Outside any check the report goes to standard error and nothing else happens. Each
// returns whether it held, for code that must not go on with a wrong value.
//
// Comparisons of mixed signedness are done as written, as the assertions do them, and without
// the compiler's warning about them, which the assertions do not give either (`expect_eq(v.size(),
// 3)` must compile where `assert_eq(v.size(), 3)` does).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"

template <class L, class R>
bool expect_eq(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left == right) return true;
  detail::note_failed_comparison("==", message, debug_form(left), debug_form(right), location);
  return false;
}

template <class L, class R>
bool expect_ne(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (!(left == right)) return true;
  detail::note_failed_comparison("!=", message, debug_form(left), debug_form(right), location);
  return false;
}

template <class L, class R>
bool expect_lt(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left < right) return true;
  detail::note_failed_comparison("<", message, debug_form(left), debug_form(right), location);
  return false;
}

template <class L, class R>
bool expect_le(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left <= right) return true;
  detail::note_failed_comparison("<=", message, debug_form(left), debug_form(right), location);
  return false;
}

template <class L, class R>
bool expect_gt(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left > right) return true;
  detail::note_failed_comparison(">", message, debug_form(left), debug_form(right), location);
  return false;
}

template <class L, class R>
bool expect_ge(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left >= right) return true;
  detail::note_failed_comparison(">=", message, debug_form(left), debug_form(right), location);
  return false;
}

#pragma GCC diagnostic pop

// "expectation failed", or "expectation failed: {message}".
inline bool expect_true(bool condition, TextRef message = {},
                        SourceLocation location = SourceLocation::current()) {
  if (!condition) detail::note_failed_expectation(message, location);
  return condition;
}

}  // namespace velk
