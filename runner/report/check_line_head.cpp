/*
 * Builds the start of a check's result line and the notice for one that runs long.
 */
#include "runner/report/check_line_head.h"

namespace velk {

std::optional<std::string_view> check_mode(const TestDescriptor& check) {
  // An ignored check shows no mode, whatever else it declares.
  if (check.ignore) return std::nullopt;
  if (check.should_abort.expected()) return "should panic";
  // Tested before compile_only, so a check with both flags reads "compile fail".
  if (check.expect_compile_error) return "compile fail";
  if (check.compile_only) return "compile";
  return std::nullopt;
}

std::string check_line_head(const TestDescriptor& check, std::size_t name_width) {
  std::string text = "test ";
  text += check.name;
  // Also keeps the unsigned subtraction from wrapping for longer names.
  if (check.name_fill == NameFill::RightFill && check.name.size() < name_width) {
    text.append(name_width - check.name.size(), ' ');
  }
  if (const auto mode = check_mode(check)) {
    text += " - ";
    text += *mode;
  }
  text += " ... ";
  return text;
}

std::string still_running_line(const TestDescriptor& check, std::chrono::seconds after) {
  return "test " + std::string(check.name) + " has been running for over " +
         std::to_string(after.count()) + " seconds\n";
}

}  // namespace velk
