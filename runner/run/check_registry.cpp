/*
 * Fills in the descriptor half of a registry entry. describe makes it from a name and the place of
 * the registration call; the modifiers then each change that descriptor in an expiring entry and
 * hand the entry on, leaving its body alone.
 */
#include "runner/run/check_registry.h"

namespace velk {

std::string termination_status_failure(long long status) {
  return "the test returned a termination value with a non-zero status code (" +
         std::to_string(status) + ") which indicates a failure";
}

CheckEntry CheckEntry::ignored(std::optional<std::string> message) && {
  descriptor.ignore = true;
  descriptor.ignore_message = std::move(message);
  // Without the move, *this is an lvalue here and the entry would be copied, body included.
  return std::move(*this);
}

CheckEntry CheckEntry::should_abort() && {
  // Assigns kind and message together, so a message from an earlier should_abort(text) is dropped.
  descriptor.should_abort = {AbortExpectation::Kind::Expected, {}};
  return std::move(*this);
}

CheckEntry CheckEntry::should_abort(std::string expected_message) && {
  descriptor.should_abort = {AbortExpectation::Kind::ExpectedWithMessage,
                             std::move(expected_message)};
  return std::move(*this);
}

CheckEntry CheckEntry::kind(CheckKind kind) && {
  descriptor.kind = kind;
  return std::move(*this);
}

CheckEntry CheckEntry::compile_only() && {
  descriptor.compile_only = true;
  return std::move(*this);
}

CheckEntry CheckEntry::expect_compile_error() && {
  descriptor.expect_compile_error = true;
  return std::move(*this);
}

CheckEntry CheckEntry::declared_at(std::uint64_t line, std::uint64_t col, std::uint64_t end_line,
                                   std::uint64_t end_col) && {
  // source_path stays that of the registration call, so these positions must lie in that same
  // file.
  descriptor.start_line = line;
  descriptor.start_col = col;
  descriptor.end_line = end_line;
  descriptor.end_col = end_col;
  return std::move(*this);
}

namespace detail {

TestDescriptor describe(std::string name, const std::source_location& at) {
  TestDescriptor descriptor;
  descriptor.name = std::move(name);
  descriptor.source_path = at.file_name();
  descriptor.start_line = at.line();
  descriptor.start_col = at.column();
  descriptor.end_line = at.line();
  descriptor.end_col = at.column();
  return descriptor;
}

}  // namespace detail
}  // namespace velk
