/*
 * Asks a runner for its hung checks over a socket pair, one end kept here, the other inherited
 * under the number `environment_entry` gives. `ask` sends one byte, then gathers the answer until
 * it parses or the deadline passes; a failure on the way yields an empty list.
 */
#include "ci/supervise/hang_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace velk::ci {

std::optional<HangChannel> HangChannel::open() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return std::nullopt;
  // Only the runner's end crosses into the runner; the runner keeps it from what it starts.
  const int flags = ::fcntl(ends[1], F_GETFD);
  if (flags < 0 || ::fcntl(ends[1], F_SETFD, flags & ~FD_CLOEXEC) != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return std::nullopt;
  }
  return HangChannel(ends[0], ends[1]);
}

HangChannel::HangChannel(HangChannel&& other) noexcept : own_(other.own_), runner_(other.runner_) {
  // The moved-from object's destructor must not close descriptors that now belong to this one.
  other.own_ = -1;
  other.runner_ = -1;
}

HangChannel::~HangChannel() {
  if (own_ >= 0) ::close(own_);
  if (runner_ >= 0) ::close(runner_);
}

std::string HangChannel::environment_entry() const {
  return "VELK_HANG_REPORT_FD=" + std::to_string(runner_);
}

std::vector<HungCheck> HangChannel::ask(std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  const char request = '?';
  // A full socket counts as failure at once, since waiting here would escape the deadline.
  if (::send(own_, &request, 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) return {};
  std::string text;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // Also keeps a negative timeout, which means no limit, from `poll`. Under a millisecond left
    // truncates to 0 and gives up.
    if (left <= 0) return {};
    pollfd ready{own_, POLLIN, 0};
    const int polled = ::poll(&ready, 1, static_cast<int>(left));
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return {};
    char buffer[65536];
    const ssize_t got = ::recv(own_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return {};
    text.append(buffer, static_cast<std::size_t>(got));
    // A stream may split the answer anywhere, so text that ends this way yet does not parse is
    // kept and reading goes on.
    if (text.ends_with("end\n")) {
      if (auto checks = read_hang_answer(text)) return std::move(*checks);
    }
  }
}

}  // namespace velk::ci
