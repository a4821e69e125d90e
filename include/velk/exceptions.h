#pragma once

#include "velk/detail/debug_form.h"
#include "velk/detail/source_location.h"
#include "velk/detail/text_ref.h"

namespace velk {

namespace detail {

// Whether an exception type gives a message to look into.
template <class E>
concept GivesWhat = requires(const E& error) {
  static_cast<const char*>(error.what());
};

// Out of line, so that the templates below hold no more than the try and its handlers. Each
// writes the fault report "{assertion|expectation} `{clause}` failed: {what happened}", the
// clause being "throws {expected_type}", or "does not throw" when no type is expected (empty):
// an assertion then ends the check (they never return), an expectation counts for it.
//
// Called in a catch (...) handler: an Abort (an assertion failed inside the callable) and the
// unwinding that ends a thread are rethrown, not reported, so that they go on ending the check
// or the thread. Anything else is named: "`T` was thrown: \"{what()}\"" for a std::exception,
// "a value of type `T` was thrown" otherwise.
void report_thrown_instead(bool assertion, TextRef expected_type, const SourceLocation& location);
// "nothing was thrown".
void report_nothing_thrown(bool assertion, TextRef expected_type, const SourceLocation& location);
// Called in the handler of the expected type: "`T` was thrown: \"{what}\", which does not contain
// \"{text}\"", T being the type thrown.
void report_message_lacks(bool assertion, TextRef expected_type, const char* what, TextRef text,
                          const SourceLocation& location);
bool message_contains(const char* what, TextRef text);

[[noreturn]] inline void unreachable() { __builtin_unreachable(); }

}  // namespace detail

// Runs `callable` and passes when it throws an E (or a type derived from E); returns a copy of it
// as an E (a derived type is sliced to E) for further checks. Anything else fails, and the fault
// report says what happened instead:
//   assertion `throws std::out_of_range` failed: nothing was thrown
//   assertion `throws std::out_of_range` failed: `std::runtime_error` was thrown: "boom"
//   assertion `throws std::out_of_range` failed: a value of type `int` was thrown
// An assertion that fails inside `callable` is not taken for a thrown exception: it ends the
// check as it would anywhere else.
template <class E, class F>
E assert_throws(F&& callable, SourceLocation location = SourceLocation::current()) {
  try {
    static_cast<void>(callable());
  } catch (const E& caught) {
    return caught;
  } catch (...) {
    detail::report_thrown_instead(true, detail::type_name<E>(), location);
  }
  detail::report_nothing_thrown(true, detail::type_name<E>(), location);
  detail::unreachable();
}

// The same, and the exception's what() must contain `text`:
//   assertion `throws std::out_of_range` failed: `std::out_of_range` was thrown: "index 3",
//   which does not contain "key"
// Only for exception types that have a what(); for others there is no message to look into, and
// a call with `text` does not compile.
template <detail::GivesWhat E, class F>
E assert_throws(F&& callable, TextRef text, SourceLocation location = SourceLocation::current()) {
  try {
    static_cast<void>(callable());
  } catch (const E& caught) {
    if (detail::message_contains(caught.what(), text)) return caught;
    detail::report_message_lacks(true, detail::type_name<E>(), caught.what(), text, location);
  } catch (...) {
    detail::report_thrown_instead(true, detail::type_name<E>(), location);
  }
  detail::report_nothing_thrown(true, detail::type_name<E>(), location);
  detail::unreachable();
}

// Runs `callable` and fails when it throws, naming what was thrown:
//   assertion `does not throw` failed: `std::runtime_error` was thrown: "boom"
// An assertion that fails inside `callable` ends the check as it would anywhere else.
template <class F>
void assert_nothrow(F&& callable, SourceLocation location = SourceLocation::current()) {
  try {
    static_cast<void>(callable());
  } catch (...) {
    detail::report_thrown_instead(true, {}, location);
  }
}

// The expectation forms: the same reports with the word "expectation", and the check goes on
// (expectations.h). They return whether the expectation held; there is no exception to return.
template <class E, class F>
bool expect_throws(F&& callable, SourceLocation location = SourceLocation::current()) {
  try {
    static_cast<void>(callable());
  } catch (const E&) {
    return true;
  } catch (...) {
    detail::report_thrown_instead(false, detail::type_name<E>(), location);
    return false;
  }
  detail::report_nothing_thrown(false, detail::type_name<E>(), location);
  return false;
}

template <detail::GivesWhat E, class F>
bool expect_throws(F&& callable, TextRef text,
                   SourceLocation location = SourceLocation::current()) {
  try {
    static_cast<void>(callable());
  } catch (const E& caught) {
    if (detail::message_contains(caught.what(), text)) return true;
    detail::report_message_lacks(false, detail::type_name<E>(), caught.what(), text, location);
    return false;
  } catch (...) {
    detail::report_thrown_instead(false, detail::type_name<E>(), location);
    return false;
  }
  detail::report_nothing_thrown(false, detail::type_name<E>(), location);
  return false;
}

template <class F>
bool expect_nothrow(F&& callable, SourceLocation location = SourceLocation::current()) {
  try {
    static_cast<void>(callable());
  } catch (...) {
    detail::report_thrown_instead(false, {}, location);
    return false;
  }
  return true;
}

}  // namespace velk
