#pragma once

#include <concepts>
#include <optional>
#include <ranges>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "runner/support/utf8.h"

namespace velk {

namespace detail {

// The name of T as the compiler spells it, read from the signature of this function, so that no
// run-time type information is needed.
template <class T>
constexpr std::string_view type_name() {
  std::string_view signature = __PRETTY_FUNCTION__;
  const std::size_t start = signature.find("T = ");
  if (start == std::string_view::npos) return "unknown type";
  signature.remove_prefix(start + 4);
  return signature.substr(0, signature.find_first_of(";]"));
}

template <class T>
concept Streamable = requires(std::ostream& out, const T& value) {
  out << value;
};

}  // namespace detail

// How assertion messages show a value: integers as plain decimal digits, texts quoted with
// escapes, values with a stream insertion operator through it. Values without one still read:
// an optional as Some(value) or None, a range as [a, b, c], anything else as <type name>.
template <class T>
std::string debug_form(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return debug_quote(std::string_view(value));
  } else if constexpr (detail::Streamable<T>) {
    std::ostringstream out;
    out << value;
    return out.str();
  } else if constexpr (requires {
                         typename T::value_type;
                         value.has_value();
                         *value;
                       }) {
    return value.has_value() ? "Some(" + debug_form(*value) + ")" : "None";
  } else if constexpr (std::ranges::input_range<const T>) {
    std::string text = "[";
    bool first = true;
    for (const auto& element : value) {
      if (!first) text += ", ";
      first = false;
      text += debug_form(element);
    }
    return text + "]";
  } else {
    return "<" + std::string(detail::type_name<T>()) + ">";
  }
}

}  // namespace velk
