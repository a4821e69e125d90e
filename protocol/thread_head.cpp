/*
 * Takes a check's name out of a line by finding the last "' (" before the tail and requiring
 * nothing but digits from there to `tail_at`, which must therefore point just past the id.
 */
#include "protocol/thread_head.h"

namespace velk::ci {

std::optional<std::string_view> thread_named_before(std::string_view line, std::size_t tail_at) {
  constexpr std::string_view kThread = "thread '";
  constexpr std::string_view kIdOpens = "' (";
  if (!line.starts_with(kThread) || tail_at > line.size()) return std::nullopt;
  // For "thread 'a' (7)" with `tail_at` 13, `open` is 9, the id is "7" and the name is "a".
  const std::size_t open = line.rfind(kIdOpens, tail_at);
  if (open == std::string_view::npos || open < kThread.size() || open + kIdOpens.size() > tail_at) {
    return std::nullopt;
  }
  const std::string_view id = line.substr(open + kIdOpens.size(), tail_at - open - kIdOpens.size());
  if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  return line.substr(kThread.size(), open - kThread.size());
}

}  // namespace velk::ci
