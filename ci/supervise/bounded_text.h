#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velk::ci {

// Bytes that may grow without limit and of which reports need the two ends: the runner's
// standard error (crash lines come last) and its standard output outside event lines (a crashing
// check's output; a child process's, which nothing reports). Keeps the first `head` and the last
// `tail` bytes and counts those left out between them, so that a runner writing gigabytes costs
// no more memory than the limits.
class BoundedText {
 public:
  static constexpr std::size_t kDefaultHead = 8 << 20;
  static constexpr std::size_t kDefaultTail = 8 << 20;

  explicit BoundedText(std::size_t head = kDefaultHead, std::size_t tail = kDefaultTail)
      : head_limit_(head), tail_limit_(tail) {}

  void append(std::string_view bytes);
  bool empty() const { return head_.empty(); }
  // The first bytes; when some were left out, a line that says how many; the last bytes.
  std::string text() const;

 private:
  std::size_t head_limit_;
  std::size_t tail_limit_;
  std::string head_;
  // The latest bytes past the head; trimmed to the tail limit only once it holds twice that, so
  // that each byte is moved at most once.
  std::string tail_;
  std::size_t left_out_ = 0;
};

}  // namespace velk::ci
