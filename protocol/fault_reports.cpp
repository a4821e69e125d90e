/*
 * Splits a runner's standard error into fault reports and the remaining text in one forward pass.
 * A line recognised as a report head starts a report, and the body skipper moves the same line
 * cursor on to that report's end. Text between reports is copied to the rest in order, from a mark
 * kept at the end of the last report.
 */
#include "protocol/fault_reports.h"

#include <optional>

#include "protocol/thread_head.h"

namespace velk::ci {
namespace {

constexpr std::string_view kPanickedAt = ") panicked at ";
constexpr std::string_view kHint = "note: run with `VELK_BACKTRACE=1`";
constexpr std::string_view kBacktrace = "stack backtrace:";
constexpr std::string_view kBacktraceNote = "note: Some details are omitted";

// The thread a report head names.
std::optional<std::string_view> head_thread(std::string_view line) {
  if (!line.ends_with(':')) return std::nullopt;
  const std::size_t panicked = line.find(kPanickedAt);
  if (panicked == std::string_view::npos) return std::nullopt;
  return thread_named_before(line, panicked);
}

// Lines with their line feeds; the last one may have none.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool done() const { return at_ == text_.size(); }
  std::size_t at() const { return at_; }
  std::string_view peek() const {
    const std::size_t end = text_.find('\n', at_);
    // The line feed is counted in, so skipping a last line without one lands exactly on the end
    // and `done` turns true.
    return text_.substr(at_,
                        end == std::string_view::npos ? std::string_view::npos : end + 1 - at_);
  }
  void skip() { at_ += peek().size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string_view without_line_feed(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

// Moves past the body of a report whose head was just skipped.
void skip_body(Lines& lines) {
  while (!lines.done()) {
    const std::string_view line = without_line_feed(lines.peek());
    // Left unread for the caller: a blank line may be the leading line feed of the next report.
    if (line.empty() || head_thread(line)) return;
    lines.skip();
    if (line.starts_with(kHint)) return;
    if (line == kBacktrace) {
      while (!lines.done() && lines.peek().starts_with(' ')) lines.skip();
      if (!lines.done() && lines.peek().starts_with(kBacktraceNote)) lines.skip();
      return;
    }
  }
}

}  // namespace

SplitStandardError split_fault_reports(std::string_view stderr_text) {
  SplitStandardError split;
  Lines lines(stderr_text);
  std::size_t rest_from = 0;
  while (!lines.done()) {
    const std::size_t head = lines.at();
    const std::optional<std::string_view> thread = head_thread(without_line_feed(lines.peek()));
    lines.skip();
    if (!thread) continue;
    // The report's own line feed comes before its head, ending the line before it.
    const std::size_t start = head > rest_from ? head - 1 : head;
    // For "ok\n\nthread ..." the head is at 4 and the start at 3: the rest gets "ok\n", the report
    // the blank line.
    split.rest.append(stderr_text.substr(rest_from, start - rest_from));
    skip_body(lines);
    std::string text(stderr_text.substr(start, lines.at() - start));
    // A head at the very start or right behind another report has no line feed left to take, so
    // one is added.
    if (!text.starts_with('\n')) text.insert(text.begin(), '\n');
    split.reports.push_back({std::string(*thread), std::move(text)});
    rest_from = lines.at();
  }
  split.rest.append(stderr_text.substr(rest_from));
  return split;
}

}  // namespace velk::ci
