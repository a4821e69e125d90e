/*
 * Composes the messages for failed expectations and does no reporting itself. Both message
 * functions add the custom part through append_custom, so it reads alike in each.
 */
#include "runner/support/expectation_text.h"

namespace velk {
namespace {

// An empty message leaves the text untouched, so "expectation failed" ends without a colon.
void append_custom(std::string& text, std::string_view custom_message) {
  if (custom_message.empty()) return;
  text += ": ";
  text += custom_message;
}

}  // namespace

std::string failed_comparison_text(std::string_view op, std::string_view custom_message,
                                   std::string_view left, std::string_view right) {
  std::string text = "expectation `left ";
  text += op;
  text += " right` failed";
  append_custom(text, custom_message);
  text += "\n  left: ";
  text += left;
  text += "\n right: ";
  text += right;
  return text;
}

std::string failed_expectation_text(std::string_view custom_message) {
  std::string text = "expectation failed";
  append_custom(text, custom_message);
  return text;
}

// Only 1 takes the singular; 2 gives "2 expectations failed".
std::string failed_expectations_count_text(std::uint32_t count) {
  return count == 1 ? "1 expectation failed" : std::to_string(count) + " expectations failed";
}

}  // namespace velk
