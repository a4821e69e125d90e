#pragma once

#include "velk/assertions.h"
#include "velk/detail/debug_form.h"
#include "velk/detail/source_location.h"
#include "velk/detail/text_ref.h"

namespace velk {

namespace detail {
// Out of line: write the fault report of a failed expectation where the calling thread's output
// goes and count it for the check the thread works for. Nothing is thrown. `assertion_message`
// is what the matching assertion would say; the report says "expectation" where it says
// "assertion", so both families build their messages in one place.
void note_failed(TextRef assertion_message, const SourceLocation& location);
}  // namespace detail

// Expectations: the assertions' checks, except that a failure does not end the check. The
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
  detail::note_failed(detail::eq_failure(message, left, right), location);
  return false;
}

template <class L, class R>
bool expect_ne(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (!(left == right)) return true;
  detail::note_failed(detail::comparison_failure("!=", message, left, right), location);
  return false;
}

template <class L, class R>
bool expect_lt(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left < right) return true;
  detail::note_failed(detail::comparison_failure("<", message, left, right), location);
  return false;
}

template <class L, class R>
bool expect_le(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left <= right) return true;
  detail::note_failed(detail::comparison_failure("<=", message, left, right), location);
  return false;
}

template <class L, class R>
bool expect_gt(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left > right) return true;
  detail::note_failed(detail::comparison_failure(">", message, left, right), location);
  return false;
}

template <class L, class R>
bool expect_ge(const L& left, const R& right, TextRef message = {},
               SourceLocation location = SourceLocation::current()) {
  if (left >= right) return true;
  detail::note_failed(detail::comparison_failure(">=", message, left, right), location);
  return false;
}

template <class A, class B, class T>
bool expect_near(const A& left, const B& right, const T& tolerance, TextRef message = {},
                 SourceLocation location = SourceLocation::current()) {
  if (detail::near(left, right, tolerance)) return true;
  detail::note_failed(detail::near_failure(message, left, right, tolerance), location);
  return false;
}

#pragma GCC diagnostic pop

// "expectation failed", or "expectation failed: {message}".
inline bool expect_true(bool condition, TextRef message = {},
                        SourceLocation location = SourceLocation::current()) {
  if (!condition) detail::note_failed(detail::assertion_text(message), location);
  return condition;
}

template <class A, class B>
requires detail::Arithmetic<A> && detail::Arithmetic<B>
bool expect_float_eq(A left, B right, TextRef message = {},
                     SourceLocation location = SourceLocation::current()) {
  if (detail::float_eq_holds(left, right)) return true;
  detail::note_failed(detail::float_eq_failure(message, left, right), location);
  return false;
}

template <class Whole, class Part>
bool expect_contains(const Whole& whole, const Part& part, TextRef message = {},
                     SourceLocation location = SourceLocation::current()) {
  if (detail::contains(whole, part)) return true;
  detail::note_failed(detail::contains_failure(message, whole, part), location);
  return false;
}

inline bool expect_starts_with(TextRef text, TextRef prefix, TextRef message = {},
                               SourceLocation location = SourceLocation::current()) {
  if (detail::text_starts_with(text, prefix)) return true;
  detail::note_failed(detail::text_relation_text("starts with", "prefix", message, text, prefix),
                      location);
  return false;
}

inline bool expect_ends_with(TextRef text, TextRef suffix, TextRef message = {},
                             SourceLocation location = SourceLocation::current()) {
  if (detail::text_ends_with(text, suffix)) return true;
  detail::note_failed(detail::text_relation_text("ends with", "suffix", message, text, suffix),
                      location);
  return false;
}

inline bool expect_matches(TextRef text, TextRef regex, TextRef message = {},
                           SourceLocation location = SourceLocation::current()) {
  DebugText error;
  if (detail::regex_matches(text, regex, error)) return true;
  detail::note_failed(detail::matches_text(message, text, regex, error), location);
  return false;
}

}  // namespace velk
