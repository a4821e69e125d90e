/*
 * Builds the text of a failed assertion, then hands it to abort with the caller's location. Both
 * functions are declared [[noreturn]], so abort must not come back to them. An empty custom
 * message adds no colon.
 */
#include "runner/support/assertions.h"

namespace velk::detail {

void fail_comparison(std::string_view op, std::string_view custom_message, const std::string& left,
                     const std::string& right, const SourceLocation& location) {
  std::string message = "assertion `left ";
  message += op;
  message += " right` failed";
  if (!custom_message.empty()) {
    message += ": ";
    message += custom_message;
  }
  message += "\n  left: " + left + "\n right: " + right;
  abort(message, location);
}

void fail_assertion(std::string_view custom_message, const SourceLocation& location) {
  std::string message = "assertion failed";
  if (!custom_message.empty()) {
    message += ": ";
    message += custom_message;
  }
  abort(message, location);
}

}  // namespace velk::detail
