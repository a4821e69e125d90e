/*
 * Words failed expectations, reusing the text of the matching assertion.
 */
#include "runner/assertions/expectation_text.h"

namespace velk {

std::string expectation_message(std::string_view assertion_message) {
  constexpr std::string_view kAssertion = "assertion";
  if (!assertion_message.starts_with(kAssertion)) return std::string(assertion_message);
  std::string text = "expectation";
  // Only the leading word changes: "assertion failed: x" becomes "expectation failed: x".
  text += assertion_message.substr(kAssertion.size());
  return text;
}

std::string failed_expectations_count_text(std::uint32_t count) {
  return count == 1 ? "1 expectation failed" : std::to_string(count) + " expectations failed";
}

}  // namespace velk
