#include "protocol/event_lines.h"

#include <algorithm>

#include "protocol/json_event_names.h"

namespace velk::ci {
namespace {

// A buffer that held a long line gives its memory back rather than keep it for the next one.
constexpr std::size_t kKeptCapacity = 1 << 20;
// An event line this long is handed over whole rather than shown: only a check's output makes
// one so long, and it is the sink's to keep.
constexpr std::size_t kLongLine = 1 << 20;
// How much room a long line is given when it needs more, against what it holds. Each regrowth
// copies the whole line into pages never written before, and those first writes are most of
// what a line of megabytes costs; room not yet written costs no memory. Eightfold, a 50 MiB
// line is copied twice on its way in, where doubling copied it six times.
constexpr std::size_t kLongLineGrowth = 8;

}  // namespace

std::size_t EventLineSplitter::scan(std::size_t line_start) {
  const std::size_t newline = buffer_.find('\n', scanned_);
  const std::size_t end = newline == std::string::npos ? buffer_.size() : newline;
  // An event start may straddle the previous scan's end: look again at its last few bytes.
  std::size_t from =
      std::max(line_start, scanned_ - std::min(scanned_, kEventLineStart.size() - 1));
  if (event_start_ != std::string::npos) from = std::max(from, event_start_ + 1);
  const std::string_view line(buffer_.data(), end);
  for (std::size_t at = line.find(kEventLineStart, from); at != std::string_view::npos;
       at = line.find(kEventLineStart, at + 1)) {
    event_start_ = at;
  }
  scanned_ = end;
  return newline;
}

void EventLineSplitter::feed(std::string_view data, Sink& sink) {
  const std::size_t needed = buffer_.size() + data.size();
  if (needed > buffer_.capacity() && buffer_.size() >= kLongLine) {
    buffer_.reserve(needed * kLongLineGrowth);
  }
  buffer_.append(data);
  std::size_t line_start = 0;
  for (std::size_t newline = scan(line_start); newline != std::string::npos;
       newline = scan(line_start)) {
    const std::string_view line(buffer_.data() + line_start, newline - line_start);
    if (event_start_ == std::string::npos) {
      sink.output(std::string_view(buffer_.data() + line_start, newline + 1 - line_start));
    } else {
      const std::size_t event = event_start_ - line_start;
      // A long line starts the buffer: bytes before its event start went out with earlier data.
      if (event_start_ == 0 && newline >= kLongLine) {
        hand_over(newline, sink);
        line_start = 0;
        scanned_ = 0;
        event_start_ = std::string::npos;
        continue;
      }
      if (event > 0) sink.output(line.substr(0, event));
      sink.event_line(line.substr(event), true);
    }
    line_start = newline + 1;
    scanned_ = line_start;
    event_start_ = std::string::npos;
  }
  // The unfinished line: what stands before its last event start is output whatever follows;
  // without one, all but the bytes that may begin one.
  std::size_t keep = event_start_;
  if (keep == std::string::npos) {
    keep =
        std::max(line_start, buffer_.size() - std::min(buffer_.size(), kEventLineStart.size() - 1));
  }
  if (keep > line_start) {
    sink.output(std::string_view(buffer_.data() + line_start, keep - line_start));
  }
  buffer_.erase(0, keep);
  scanned_ -= keep;
  if (event_start_ != std::string::npos) event_start_ -= keep;
  if (buffer_.empty() && buffer_.capacity() > kKeptCapacity) buffer_ = std::string();
}

void EventLineSplitter::hand_over(std::size_t length, Sink& sink) {
  std::string line = std::move(buffer_);
  buffer_ = line.substr(length + 1);
  line.resize(length);
  sink.long_event_line(std::move(line), true);
}

void EventLineSplitter::finish(Sink& sink) {
  if (buffer_.empty()) return;
  // What is held starts at its event start (see feed).
  if (event_start_ == std::string::npos) {
    sink.output(buffer_);
  } else if (buffer_.size() >= kLongLine) {
    sink.long_event_line(std::move(buffer_), false);
  } else {
    sink.event_line(buffer_, false);
  }
  buffer_ = std::string();
  scanned_ = 0;
  event_start_ = std::string::npos;
}

}  // namespace velk::ci
