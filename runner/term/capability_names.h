#pragma once

#include <span>
#include <string_view>

namespace velk {

// Short names of the standard terminfo capabilities, each list in compiled order.
std::span<const std::string_view> standard_boolean_names();
std::span<const std::string_view> standard_number_names();
std::span<const std::string_view> standard_string_names();

}  // namespace velk
