/*
 * Reads the two environment variables through which velk-ci hands descriptors to a runner. Both
 * values go through descriptor_number, but failures are treated differently: event_channel answers
 * nothing, while read_check_names returns a message. The names are first read to the end of the
 * descriptor and then split by parse_check_names, which needs the whole list to see whether it was
 * cut short.
 */
#include "protocol/supervisor_channels.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "text/utf8.h"

namespace velk {
namespace {

// The whole text must be a number: from_chars stops at the "x" of "7x", which the end test
// refuses, and "-1" parses but fails the sign test.
std::optional<int> descriptor_number(std::string_view text) {
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size() || fd < 0) return std::nullopt;
  return fd;
}

// Plain ASCII is valid UTF-8, so the full validation runs just for a name with a byte of 0x80 or
// above.
bool valid_name(std::string_view name) {
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) return is_valid_utf8(name);
  }
  return true;
}

}  // namespace

std::optional<int> event_channel(const Environment& env) {
  const std::optional<std::string> value = env.raw(kEventChannelVariable);
  if (!value) return std::nullopt;
  const std::optional<int> fd = descriptor_number(*value);
  // Descriptors 0 to 2 are the process's own streams, never a channel velk-ci opened.
  if (!fd || *fd < 3) return std::nullopt;
  // F_GETFD fails on a number that is not open, so this also tests the descriptor; its other flags
  // are kept.
  const int flags = ::fcntl(*fd, F_GETFD);
  if (flags < 0 || ::fcntl(*fd, F_SETFD, flags | FD_CLOEXEC) != 0) return std::nullopt;
  return fd;
}

std::variant<std::vector<std::string>, std::string> parse_check_names(std::string_view bytes) {
  std::vector<std::string> names;
  // Each pass takes one name and its NUL: "a\0b\0" gives a and b, "a\0b" is refused at b, and no
  // bytes at all give an empty list.
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\0');
    if (end == std::string_view::npos) {
      return std::string(kCheckNamesVariable) +
             " holds a list whose last name has no NUL byte after it: the list was cut short";
    }
    const std::string_view name = bytes.substr(0, end);
    if (!valid_name(name)) {
      return "check name " + std::to_string(names.size() + 1) + " of " +
             std::string(kCheckNamesVariable) + " is not valid UTF-8: " + debug_quote(name);
    }
    names.emplace_back(name);
    bytes.remove_prefix(end + 1);
  }
  return names;
}

std::variant<std::monostate, std::vector<std::string>, std::string> read_check_names(
    const Environment& env) {
  const std::optional<std::string> value = env.raw(kCheckNamesVariable);
  if (!value) return std::monostate();
  const std::string variable(kCheckNamesVariable);
  const std::optional<int> fd = descriptor_number(*value);
  if (!fd) {
    return variable + " is " + debug_quote(*value) +
           ", which is not the number of a descriptor to read check names from";
  }
  std::string bytes;
  char buffer[65536];
  int error = 0;
  while (true) {
    const ssize_t got = ::read(*fd, buffer, sizeof buffer);
    // A signal may interrupt the read before any byte came; that is no failure, so it is tried
    // again.
    if (got < 0 && errno == EINTR) continue;
    // Kept now because the close below may overwrite errno before the message is built.
    if (got < 0) error = errno;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  // Read once and let go: the processes that checks start have no use for it.
  if (*fd > 2) ::close(*fd);
  if (error != 0) {
    return "cannot read the check names from descriptor " + *value + " (" + variable +
           "): " + std::strerror(error);
  }
  auto names = parse_check_names(bytes);
  if (auto* message = std::get_if<std::string>(&names)) return std::move(*message);
  return std::get<std::vector<std::string>>(std::move(names));
}

}  // namespace velk
