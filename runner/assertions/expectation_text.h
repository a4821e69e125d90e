#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velk {

// The fault report message of a failed expectation: what the matching assertion says, with
// "expectation" for its leading "assertion" ("expectation `left == right` failed\n  left: 1...").
// A message that does not start with the word is kept as it is.
std::string expectation_message(std::string_view assertion_message);

// What a check whose expectations failed ends with: "1 expectation failed", "{n} expectations
// failed".
std::string failed_expectations_count_text(std::uint32_t count);

}  // namespace velk
