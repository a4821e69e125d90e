/*
 * Builds the wording of exception failures as plain strings. The thrown_ functions and
 * lacking_text describe what happened, and exception_failure_text puts such a description after
 * the clause that failed.
 */
#include "runner/assertions/exception_text.h"

#include "text/utf8.h"

namespace velk {

std::string exception_failure_text(std::string_view expected_type, std::string_view happened) {
  std::string text = "assertion `";
  if (expected_type.empty()) {
    text += "does not throw";
  } else {
    text += "throws ";
    text += expected_type;
  }
  text += "` failed: ";
  text += happened;
  return text;
}

std::string thrown_exception_text(std::string_view type, const char* what) {
  std::string text = "`";
  text += type;
  text += "` was thrown";
  // Handled before quoting, so that no null pointer reaches debug_quote.
  if (what == nullptr) return text + ", whose what() is null";
  return text + ": " + debug_quote(what);
}

std::string thrown_value_text(std::string_view type) {
  return "a value of type `" + std::string(type) + "` was thrown";
}

std::string lacking_text(std::string_view thrown, std::string_view text) {
  return std::string(thrown) + ", which does not contain " + debug_quote(text);
}

}  // namespace velk
