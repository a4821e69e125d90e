/*
 * Finds fault reports in captured output and returns the message under the one that counts. The
 * scan remembers where the text after the latest head starts, once for any thread and once for the
 * check's own; message_from then cuts that text at the first backtrace line or note.
 */
#include "ci/protocol/abort_message.h"

namespace velk::ci {
namespace {

constexpr std::string_view kPanickedAt = ") panicked at ";

// Where the line holding position `at` starts.
std::size_t line_start(std::string_view text, std::size_t at) {
  const std::size_t newline = text.rfind('\n', at);
  return newline == std::string_view::npos ? 0 : newline + 1;
}

// The message that follows the report head ending just before `body`.
std::string message_from(std::string_view output, std::size_t body) {
  std::string_view rest = output.substr(body);
  std::size_t end = rest.size();
  for (const std::string_view stop : {std::string_view("\nnote: run with `VELK_BACKTRACE"),
                                      std::string_view("\nstack backtrace:")}) {
    // npos is the largest size_t, so a stop that is not found never passes this test, and the
    // earlier of two found stops wins.
    if (const std::size_t at = rest.find(stop); at < end) end = at;
  }
  rest = rest.substr(0, end);
  while (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  return std::string(rest);
}

}  // namespace

std::string abort_message_in_output(std::string_view output, std::string_view check_name) {
  // The closing quote and the parenthesis are part of the match, so a check named a::b does not
  // claim the report of a::bc.
  const std::string own_head = "thread '" + std::string(check_name) + "' (";
  std::size_t any_report = std::string_view::npos;
  std::size_t own_report = std::string_view::npos;
  for (std::size_t at = output.find(kPanickedAt); at != std::string_view::npos;
       at = output.find(kPanickedAt, at + 1)) {
    const std::size_t head = line_start(output, at);
    if (output.substr(head, 8) != "thread '") continue;
    const std::size_t head_end = output.find('\n', at);
    // A head with no line feed has no message after it, so an earlier complete report keeps its
    // place.
    if (head_end == std::string_view::npos) continue;
    any_report = head_end + 1;
    if (output.substr(head, own_head.size()) == own_head) own_report = head_end + 1;
  }
  const std::size_t body = own_report != std::string_view::npos ? own_report : any_report;
  return body == std::string_view::npos ? std::string() : message_from(output, body);
}

}  // namespace velk::ci
