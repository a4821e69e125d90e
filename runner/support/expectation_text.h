#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velk {

// The fault report message of a failed comparison expectation, the assertions' shape with the
// word "expectation": "expectation `left {op} right` failed[: {custom}]\n  left: {left}\n right:
// {right}".
std::string failed_comparison_text(std::string_view op, std::string_view custom_message,
                                   std::string_view left, std::string_view right);

// "expectation failed", or "expectation failed: {custom}".
std::string failed_expectation_text(std::string_view custom_message);

// What a check whose expectations failed ends with: "1 expectation failed", "{n} expectations
// failed".
std::string failed_expectations_count_text(std::uint32_t count);

}  // namespace velk
