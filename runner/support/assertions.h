#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "runner/support/abort.h"
#include "runner/support/debug_form.h"

namespace velk {

namespace detail {
[[noreturn]] void fail_comparison(std::string_view op, std::string_view custom_message,
                                  const std::string& left, const std::string& right,
                                  const std::source_location& location);
}

// Aborts the calling check unless left == right. The abort message names both operands in debug
// form; the reported position is that of the call.
template <class L, class R>
void assert_eq(const L& left, const R& right,
               std::source_location location = std::source_location::current()) {
  if (!(left == right))
    detail::fail_comparison("==", {}, debug_form(left), debug_form(right), location);
}

template <class L, class R>
void assert_eq(const L& left, const R& right, std::string_view message,
               std::source_location location = std::source_location::current()) {
  if (!(left == right)) {
    detail::fail_comparison("==", message, debug_form(left), debug_form(right), location);
  }
}

template <class L, class R>
void assert_ne(const L& left, const R& right,
               std::source_location location = std::source_location::current()) {
  if (left == right)
    detail::fail_comparison("!=", {}, debug_form(left), debug_form(right), location);
}

template <class L, class R>
void assert_ne(const L& left, const R& right, std::string_view message,
               std::source_location location = std::source_location::current()) {
  if (left == right) {
    detail::fail_comparison("!=", message, debug_form(left), debug_form(right), location);
  }
}

}  // namespace velk
