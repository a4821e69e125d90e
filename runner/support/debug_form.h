#pragma once

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "runner/support/utf8.h"

namespace velk {

// How assertion messages show a value: integers as plain decimal digits, texts quoted with
// escapes, anything else through its stream insertion operator.
template <class T>
std::string debug_form(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return debug_quote(std::string_view(value));
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}

}  // namespace velk
