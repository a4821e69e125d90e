/*
 * Keeps the first and last bytes of a long text and counts those dropped between them.
 */
#include "ci/supervise/bounded_text.h"

#include <algorithm>

namespace velk::ci {

void BoundedText::append(std::string_view bytes) {
  const std::size_t to_head = std::min(bytes.size(), head_limit_ - head_.size());
  head_.append(bytes.substr(0, to_head));
  bytes.remove_prefix(to_head);
  if (bytes.empty()) return;
  if (bytes.size() >= tail_limit_) {
    left_out_ += tail_.size() + bytes.size() - tail_limit_;
    tail_.assign(bytes.substr(bytes.size() - tail_limit_));
    return;
  }
  tail_.append(bytes);
  // The tail may grow to almost twice its limit before it is cut, so small appends do not shift it
  // each time.
  if (tail_.size() >= 2 * tail_limit_) {
    left_out_ += tail_.size() - tail_limit_;
    tail_.erase(0, tail_.size() - tail_limit_);
  }
}

std::string BoundedText::text() const {
  // The tail may be over its limit here, so the excess counts as left out.
  const std::size_t extra = tail_.size() > tail_limit_ ? tail_.size() - tail_limit_ : 0;
  const std::string_view tail = std::string_view(tail_).substr(extra);
  const std::size_t left_out = left_out_ + extra;
  std::string text = head_;
  if (left_out > 0) {
    if (!text.ends_with('\n')) text += '\n';
    text += "[velk-ci: " + std::to_string(left_out) + " bytes left out]\n";
  }
  text += tail;
  return text;
}

}  // namespace velk::ci
