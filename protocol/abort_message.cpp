/*
 * Recovers failure messages from the text a check leaves behind. Two of the functions walk
 * captured output line by line and look for report heads: one gathers each expectation report with
 * its position, the other remembers where the latest report bodies begin and cuts a single message
 * out at the end. The third parses the summary message that merely counts failed expectations.
 * They share no state, and their results own their text.
 */
#include "protocol/abort_message.h"

#include <charconv>

namespace velk::ci {
namespace {

constexpr std::string_view kPanickedAt = ") panicked at ";

// The message that follows the report head ending just before `body`.
std::string message_from(std::string_view output, std::size_t body) {
  std::string_view rest = output.substr(body);
  std::size_t end = rest.size();
  // The earliest marker wins. A marker that is absent gives npos, which is never below `end`, so
  // the message then runs to the end of the output.
  for (const std::string_view stop : {std::string_view("\nnote: run with `VELK_BACKTRACE"),
                                      std::string_view("\nstack backtrace:")}) {
    if (const std::size_t at = rest.find(stop); at < end) end = at;
  }
  rest = rest.substr(0, end);
  while (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
  return std::string(rest);
}

bool is_report_head(std::string_view line) {
  return line.starts_with("thread '") && line.ends_with(':') &&
         line.find(kPanickedAt) != std::string_view::npos;
}

bool ends_report(std::string_view line) {
  return line.empty() || is_report_head(line) ||
         line.starts_with("note: run with `VELK_BACKTRACE") || line == "stack backtrace:";
}

}  // namespace

std::vector<ReportedExpectation> failed_expectations_in_output(std::string_view output) {
  std::vector<ReportedExpectation> found;
  std::string_view position;  // of the head just read, whose message is the next line
  bool after_head = false;
  // While this is set, `found` is not empty and its last entry is still growing.
  bool in_message = false;
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find('\n', at);
    if (end == std::string_view::npos) end = output.size();
    const std::string_view line = output.substr(at, end - at);
    at = end + 1;
    if (in_message) {
      if (!ends_report(line)) {
        found.back().message += '\n';
        found.back().message += line;
        continue;
      }
      // No `continue` here: the line that closes one report may be the head of the next, so it
      // must reach the head test below.
      in_message = false;
    }
    if (after_head) {
      after_head = false;
      if (line.starts_with("expectation")) {
        found.push_back({std::string(position), std::string(line)});
        in_message = true;
        continue;
      }
    }
    if (is_report_head(line)) {
      // "... panicked at {position}:"
      position = line.substr(line.find(kPanickedAt) + kPanickedAt.size());
      // Drops the closing colon, which is_report_head has guaranteed.
      position.remove_suffix(1);
      after_head = true;
    }
  }
  return found;
}

std::optional<unsigned long long> failed_expectation_count(std::string_view message) {
  unsigned long long count = 0;
  const auto [end, error] = std::from_chars(message.data(), message.data() + message.size(), count);
  // A number too large for the type ends here too, as out of range.
  if (error != std::errc() || end == message.data()) return std::nullopt;
  const std::string_view rest(end, static_cast<std::size_t>(message.data() + message.size() - end));
  // The wording must agree with the number: "1 expectations failed" is refused, "0 expectations
  // failed" gives 0.
  if (rest != (count == 1 ? " expectation failed" : " expectations failed")) return std::nullopt;
  return count;
}

std::string abort_message_in_output(std::string_view output, std::string_view check_name) {
  // The closing quote and parenthesis keep check `a` from claiming a report of thread `ab`.
  const std::string own_head = "thread '" + std::string(check_name) + "' (";
  std::size_t any_report = std::string_view::npos;
  std::size_t own_report = std::string_view::npos;
  // Line by line, each looked at once: captured output is any size, and a long line of report
  // heads must not be searched again from every head it holds.
  for (std::size_t head = 0; head < output.size();) {
    const std::size_t head_end = output.find('\n', head);
    if (head_end == std::string_view::npos) break;  // a head cut off has no message yet
    const std::string_view line = output.substr(head, head_end - head);
    if (line.starts_with("thread '") && line.find(kPanickedAt) != std::string_view::npos) {
      any_report = head_end + 1;
      if (line.starts_with(own_head)) own_report = head_end + 1;
    }
    head = head_end + 1;
  }
  const std::size_t body = own_report != std::string_view::npos ? own_report : any_report;
  return body == std::string_view::npos ? std::string() : message_from(output, body);
}

}  // namespace velk::ci
