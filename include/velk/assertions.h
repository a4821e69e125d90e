#pragma once

// Assertions: each ends the calling check unless what it asserts holds. Every one is written in
// three steps, so that a form that does not end the check differs only in the last one:
//   1. the check itself, inline (`left == right`);
//   2. on failure only, the message text (detail::*_failure, formatting out of line);
//   3. the failure, a single out-of-line call (detail::fail: the fault report at the caller's
//      position, then the abort).

#include <cstddef>
#include <type_traits>

#include "velk/detail/check_abort.h"
#include "velk/detail/debug_form.h"
#include "velk/detail/source_location.h"
#include "velk/detail/text_ref.h"

// Comparisons between signed and unsigned values are the user's to make, as they would be with the
// standard comparison function objects; they are not this header's warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"

namespace velk {

namespace detail {

// Writes the fault report of `text` for `location` and ends the check (velk::abort).
[[noreturn]] void fail(TextRef text, const SourceLocation& location);

// The messages, out of line (assertions.cpp). `message` is the caller's own text, empty when none
// was given; `left`, `right` and the rest are values in debug form.
//   assertion `left {op} right` failed[: message]
//     left: {left}
//    right: {right}{detail}
DebugText comparison_text(TextRef op, TextRef message, TextRef left, TextRef right,
                          TextRef detail = {});
//   assertion failed[: message]
DebugText assertion_text(TextRef message);
// The lines that follow a failed comparison of two ranges: where they first differ.
//     first difference at index {index}
//     left[{index}]: {left}
//    right[{index}]: {right}
DebugText element_difference_text(std::size_t index, TextRef left, TextRef right);
//     lengths differ: {left_size} != {right_size}
//    right[{index}]: {extra}        (or left[{index}], on the side that is longer)
DebugText length_difference_text(std::size_t left_size, std::size_t right_size, TextRef extra);
//   assertion `|left - right| <= tolerance` failed[: message]
//     left: {left}
//    right: {right}
//     difference: {difference}
//     tolerance: {tolerance}
DebugText near_text(TextRef message, TextRef left, TextRef right, TextRef difference,
                    TextRef tolerance);
// Whether two floating values are within 4 units in the last place of each other, compared on
// their bit patterns; NaN is never near anything.
bool within_4_ulps(float left, float right);
bool within_4_ulps(double left, double right);
//   assertion `left == right within 4 ulps` failed[: message]
//     left: {left}
//    right: {right}
//     difference: {difference} ({ulps} ulps)
DebugText float_eq_text(TextRef message, float left, float right);
DebugText float_eq_text(TextRef message, double left, double right);
// Text predicates and their messages:
//   assertion `text {relation} {part}` failed[: message]
//     text: "{text}"
//   {part}: "{part}"                     (the label right-aligned to six columns)
bool text_contains(TextRef text, TextRef part);
bool text_starts_with(TextRef text, TextRef prefix);
bool text_ends_with(TextRef text, TextRef suffix);
DebugText text_relation_text(TextRef relation, TextRef part_label, TextRef message, TextRef text,
                             TextRef part);
// Whether `pattern` (ECMAScript) matches the whole of `text`; an invalid pattern matches nothing
// and leaves its error in `error`.
bool regex_matches(TextRef text, TextRef pattern, DebugText& error);
//   assertion `text matches regex` failed[: message]
//     text: "{text}"
//    regex: "{pattern}"
//    error: {error}                      (when the pattern is not a valid regular expression)
DebugText matches_text(TextRef message, TextRef text, TextRef pattern, TextRef error);
//   assertion `range contains value` failed[: message]
//    range: {range}
//    value: {value}
DebugText range_contains_text(TextRef message, TextRef range, TextRef value);

// Kept for callers that report a comparison in one call: fail(comparison_text(...)).
[[noreturn]] void fail_comparison(TextRef op, TextRef custom_message, TextRef left, TextRef right,
                                  const SourceLocation& location);
[[noreturn]] void fail_assertion(TextRef custom_message, const SourceLocation& location);

template <class T>
constexpr bool kIsText =
    __is_same(std::remove_cv_t<T>, char*) || __is_same(std::remove_cv_t<T>, const char*) ||
    (std::is_array_v<T> && __is_same(std::remove_extent_t<T>, char)) || TextLike<T>;

// A text argument as a TextRef; a character array up to its first zero.
template <class T>
TextRef as_text(const T& text) {
  if constexpr (std::is_array_v<T>) {
    std::size_t size = 0;
    while (size < sizeof(T) && text[size] != '\0') ++size;
    return TextRef(text, size);
  } else {
    return TextRef(text);
  }
}

template <class T>
auto first_of(const T& range) {
  if constexpr (std::is_array_v<T>) {
    return range + 0;
  } else if constexpr (requires { range.begin(); }) {
    return range.begin();
  } else {
    return begin(range);
  }
}

template <class T>
auto last_of(const T& range) {
  if constexpr (std::is_array_v<T>) {
    return range + std::extent_v<T>;
  } else if constexpr (requires { range.end(); }) {
    return range.end();
  } else {
    return end(range);
  }
}

// Where two ranges that compare unequal first differ; nothing when every element is equal and
// the lengths too (their operator== saw something else).
template <class L, class R>
DebugText range_difference(const L& left, const R& right) {
  auto l = first_of(left);
  auto r = first_of(right);
  const auto l_end = last_of(left);
  const auto r_end = last_of(right);
  std::size_t index = 0;
  for (; l != l_end && r != r_end; ++l, ++r, ++index) {
    if (!(*l == *r)) return element_difference_text(index, debug_form(*l), debug_form(*r));
  }
  if (l == l_end && r == r_end) return {};
  const DebugText extra = l != l_end ? debug_form(*l) : debug_form(*r);
  std::size_t left_size = index;
  std::size_t right_size = index;
  for (; l != l_end; ++l) ++left_size;
  for (; r != r_end; ++r) ++right_size;
  return length_difference_text(left_size, right_size, extra);
}

template <class L, class R>
[[gnu::noinline, gnu::cold]] DebugText comparison_failure(TextRef op, TextRef message,
                                                          const L& left, const R& right) {
  return comparison_text(op, message, debug_form(left), debug_form(right));
}

// An equality that failed; for two ranges, with where they differ.
template <class L, class R>
[[gnu::noinline, gnu::cold]] DebugText eq_failure(TextRef message, const L& left, const R& right) {
  if constexpr (RangeLike<L> && RangeLike<R> && !kIsText<L> && !kIsText<R>) {
    return comparison_text("==", message, debug_form(left), debug_form(right),
                           range_difference(left, right));
  } else {
    return comparison_text("==", message, debug_form(left), debug_form(right));
  }
}

template <class A, class B, class T>
[[gnu::noinline, gnu::cold]] DebugText near_failure(TextRef message, const A& left, const B& right,
                                                    const T& tolerance) {
  const auto difference = left < right ? right - left : left - right;
  return near_text(message, debug_form(left), debug_form(right), debug_form(difference),
                   debug_form(tolerance));
}

template <class A, class B>
bool near(const A& left, const B& right, const auto& tolerance) {
  const auto difference = left < right ? right - left : left - right;
  return difference <= tolerance;
}

template <class Range, class Value>
bool range_contains(const Range& range, const Value& value) {
  const auto end = last_of(range);
  for (auto at = first_of(range); at != end; ++at) {
    if (*at == value) return true;
  }
  return false;
}

// What assert_contains checks and says: a text holds a part (a text or a character), or a range an
// element equal to the value.
template <class Whole, class Part>
bool contains(const Whole& whole, const Part& part) {
  if constexpr (kIsText<Whole> && __is_same(Part, char)) {
    return text_contains(as_text(whole), TextRef(&part, 1));
  } else if constexpr (kIsText<Whole>) {
    return text_contains(as_text(whole), as_text(part));
  } else {
    static_assert(RangeLike<Whole>, "assert_contains takes a text or a range");
    return range_contains(whole, part);
  }
}

template <class Whole, class Part>
[[gnu::noinline, gnu::cold]] DebugText contains_failure(TextRef message, const Whole& whole,
                                                        const Part& part) {
  if constexpr (kIsText<Whole> && __is_same(Part, char)) {
    return text_relation_text("contains", "part", message, as_text(whole), TextRef(&part, 1));
  } else if constexpr (kIsText<Whole>) {
    return text_relation_text("contains", "part", message, as_text(whole), as_text(part));
  } else {
    return range_contains_text(message, debug_form(whole), debug_form(part));
  }
}

template <class T>
concept Arithmetic = std::is_arithmetic_v<T>;

// float_eq_holds compares two floats as floats and any other pair of numbers as doubles, so that
// assert_float_eq(1, 2.5f) or (x, 0) means what it says instead of being ambiguous.
template <class A, class B>
bool float_eq_holds(A left, B right) {
  if constexpr (__is_same(A, float) && __is_same(B, float)) {
    return within_4_ulps(left, right);
  } else {
    return within_4_ulps(static_cast<double>(left), static_cast<double>(right));
  }
}

template <class A, class B>
[[gnu::noinline, gnu::cold]] DebugText float_eq_failure(TextRef message, A left, B right) {
  if constexpr (__is_same(A, float) && __is_same(B, float)) {
    return float_eq_text(message, left, right);
  } else {
    return float_eq_text(message, static_cast<double>(left), static_cast<double>(right));
  }
}

}  // namespace detail

// These abort the calling check unless `left {op} right` holds. The abort message names both
// operands in debug form (debug_form.h), and the custom message when one is given:
//   assertion `left < right` failed: queue drained too early
//     left: 7
//    right: 3
// The reported position is that of the call. assert_eq on two ranges also says where they first
// differ (an index and both elements there, or their lengths and the first extra element).
template <class L, class R>
void assert_eq(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  if (!(left == right)) detail::fail(detail::eq_failure({}, left, right), location);
}

template <class L, class R>
void assert_eq(const L& left, const R& right, TextRef message,
               SourceLocation location = SourceLocation::current()) {
  if (!(left == right)) detail::fail(detail::eq_failure(message, left, right), location);
}

template <class L, class R>
void assert_lt(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  if (!(left < right)) detail::fail(detail::comparison_failure("<", {}, left, right), location);
}

template <class L, class R>
void assert_lt(const L& left, const R& right, TextRef message,
               SourceLocation location = SourceLocation::current()) {
  if (!(left < right))
    detail::fail(detail::comparison_failure("<", message, left, right), location);
}

template <class L, class R>
void assert_le(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  if (!(left <= right)) detail::fail(detail::comparison_failure("<=", {}, left, right), location);
}

template <class L, class R>
void assert_le(const L& left, const R& right, TextRef message,
               SourceLocation location = SourceLocation::current()) {
  if (!(left <= right)) {
    detail::fail(detail::comparison_failure("<=", message, left, right), location);
  }
}

template <class L, class R>
void assert_gt(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  if (!(left > right)) detail::fail(detail::comparison_failure(">", {}, left, right), location);
}

template <class L, class R>
void assert_gt(const L& left, const R& right, TextRef message,
               SourceLocation location = SourceLocation::current()) {
  if (!(left > right))
    detail::fail(detail::comparison_failure(">", message, left, right), location);
}

template <class L, class R>
void assert_ge(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  if (!(left >= right)) detail::fail(detail::comparison_failure(">=", {}, left, right), location);
}

template <class L, class R>
void assert_ge(const L& left, const R& right, TextRef message,
               SourceLocation location = SourceLocation::current()) {
  if (!(left >= right)) {
    detail::fail(detail::comparison_failure(">=", message, left, right), location);
  }
}

// Aborts unless left != right; the message shows the operator the assertion stands for, "!=".
template <class L, class R>
void assert_ne(const L& left, const R& right, SourceLocation location = SourceLocation::current()) {
  if (left == right) detail::fail(detail::comparison_failure("!=", {}, left, right), location);
}

template <class L, class R>
void assert_ne(const L& left, const R& right, TextRef message,
               SourceLocation location = SourceLocation::current()) {
  if (left == right) detail::fail(detail::comparison_failure("!=", message, left, right), location);
}

// Aborts the calling check unless `condition` holds: "assertion failed", or
// "assertion failed: {message}" with a message.
inline void assert_true(bool condition, SourceLocation location = SourceLocation::current()) {
  if (!condition) detail::fail(detail::assertion_text({}), location);
}

inline void assert_true(bool condition, TextRef message,
                        SourceLocation location = SourceLocation::current()) {
  if (!condition) detail::fail(detail::assertion_text(message), location);
}

// Aborts unless |left - right| <= tolerance (false when either is NaN). The message shows both
// values, their difference and the tolerance.
template <class A, class B, class T>
void assert_near(const A& left, const B& right, const T& tolerance,
                 SourceLocation location = SourceLocation::current()) {
  if (!detail::near(left, right, tolerance)) {
    detail::fail(detail::near_failure({}, left, right, tolerance), location);
  }
}

template <class A, class B, class T>
void assert_near(const A& left, const B& right, const T& tolerance, TextRef message,
                 SourceLocation location = SourceLocation::current()) {
  if (!detail::near(left, right, tolerance)) {
    detail::fail(detail::near_failure(message, left, right, tolerance), location);
  }
}

// Aborts unless two floating values are within 4 units in the last place of each other (two
// floats as floats, any other numbers as doubles); NaN is never equal. The message shows both
// values and how far apart they are.
template <class A, class B>
requires detail::Arithmetic<A> && detail::Arithmetic<B>
void assert_float_eq(A left, B right, SourceLocation location = SourceLocation::current()) {
  if (!detail::float_eq_holds(left, right)) {
    detail::fail(detail::float_eq_failure({}, left, right), location);
  }
}

template <class A, class B>
requires detail::Arithmetic<A> && detail::Arithmetic<B>
void assert_float_eq(A left, B right, TextRef message,
                     SourceLocation location = SourceLocation::current()) {
  if (!detail::float_eq_holds(left, right)) {
    detail::fail(detail::float_eq_failure(message, left, right), location);
  }
}

// Aborts unless `whole` contains `part`: a text (a literal, std::string, std::string_view) a
// substring or a character, or a range an element equal to `part`.
template <class Whole, class Part>
void assert_contains(const Whole& whole, const Part& part,
                     SourceLocation location = SourceLocation::current()) {
  if (!detail::contains(whole, part)) {
    detail::fail(detail::contains_failure({}, whole, part), location);
  }
}

template <class Whole, class Part>
void assert_contains(const Whole& whole, const Part& part, TextRef message,
                     SourceLocation location = SourceLocation::current()) {
  if (!detail::contains(whole, part)) {
    detail::fail(detail::contains_failure(message, whole, part), location);
  }
}

// Aborts unless `text` starts (ends) with `prefix` (`suffix`).
inline void assert_starts_with(TextRef text, TextRef prefix,
                               SourceLocation location = SourceLocation::current()) {
  if (!detail::text_starts_with(text, prefix)) {
    detail::fail(detail::text_relation_text("starts with", "prefix", {}, text, prefix), location);
  }
}

inline void assert_starts_with(TextRef text, TextRef prefix, TextRef message,
                               SourceLocation location = SourceLocation::current()) {
  if (!detail::text_starts_with(text, prefix)) {
    detail::fail(detail::text_relation_text("starts with", "prefix", message, text, prefix),
                 location);
  }
}

inline void assert_ends_with(TextRef text, TextRef suffix,
                             SourceLocation location = SourceLocation::current()) {
  if (!detail::text_ends_with(text, suffix)) {
    detail::fail(detail::text_relation_text("ends with", "suffix", {}, text, suffix), location);
  }
}

inline void assert_ends_with(TextRef text, TextRef suffix, TextRef message,
                             SourceLocation location = SourceLocation::current()) {
  if (!detail::text_ends_with(text, suffix)) {
    detail::fail(detail::text_relation_text("ends with", "suffix", message, text, suffix),
                 location);
  }
}

// Aborts unless the regular expression `regex` (ECMAScript grammar) matches the whole of `text`.
// An invalid expression fails the assertion with its error.
inline void assert_matches(TextRef text, TextRef regex,
                           SourceLocation location = SourceLocation::current()) {
  DebugText error;
  if (!detail::regex_matches(text, regex, error)) {
    detail::fail(detail::matches_text({}, text, regex, error), location);
  }
}

inline void assert_matches(TextRef text, TextRef regex, TextRef message,
                           SourceLocation location = SourceLocation::current()) {
  DebugText error;
  if (!detail::regex_matches(text, regex, error)) {
    detail::fail(detail::matches_text(message, text, regex, error), location);
  }
}

}  // namespace velk

#pragma GCC diagnostic pop
