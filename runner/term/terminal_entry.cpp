/*
 * Finds, reads and parses the terminal entry for TERM, and falls back to a small built-in one
 * under mintty. Each step hands on an optional, and an empty one ends the attempt without saying
 * why. The file is read through a descriptor that is closed on every way out.
 */
#include "runner/term/terminal_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <variant>

#include "runner/term/terminfo_reader.h"

namespace velk {
namespace {

constexpr std::size_t kMaxEntryFileSize = std::size_t{1} << 20;

class UniqueFd {
 public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { ::close(fd_); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

 private:
  int fd_;
};

std::optional<TerminalCapabilities> load_from_database(const Environment& env,
                                                       const std::string& term,
                                                       const HomeLookup& home_lookup) {
  if (term.empty()) return std::nullopt;
  const auto path = find_terminfo_file(term, terminfo_directories(env, home_lookup));
  if (!path) return std::nullopt;
  const auto bytes = read_terminfo_file(*path);
  if (!bytes) return std::nullopt;
  auto parsed = parse_terminfo(*bytes);
  // The reason for a parse failure is dropped here. Only the first file found is tried, so a
  // damaged one is not replaced by an entry from a later directory.
  if (auto* caps = std::get_if<TerminalCapabilities>(&parsed)) return std::move(*caps);
  return std::nullopt;
}

}  // namespace

TerminalCapabilities mintty_builtin_entry() {
  TerminalCapabilities caps;
  caps.names = {"cygwin"};
  caps.numbers.emplace("colors", 8);
  caps.strings.emplace("sgr0", "\x1b[0m");
  caps.strings.emplace("bold", "\x1b[1m");
  // The colour number is appended to the 3, so colour 2 gives ESC[32m. This form is for single
  // digits, which fits the colors value of 8.
  caps.strings.emplace("setaf", "\x1b[3%p1%dm");
  caps.strings.emplace("setab", "\x1b[4%p1%dm");
  return caps;
}

std::optional<std::string> read_terminfo_file(const std::string& path) {
  // Opening without blocking: opening a FIFO for reading would otherwise wait for a writer. What
  // is open is then checked to be a regular file before anything is read from it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  const UniqueFd file(fd);
  struct stat status {};
  // fstat asks about the open descriptor, not the path, so the file checked is the file read.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    // Checked after each block, so at most one block beyond 1 MiB is held before giving up.
    if (bytes.size() > kMaxEntryFileSize) return std::nullopt;
  }
}

std::optional<TerminalCapabilities> load_terminal_entry(const Environment& env,
                                                        const HomeLookup& home_lookup) {
  const auto term = env.text("TERM");
  if (!term) return std::nullopt;
  if (auto caps = load_from_database(env, *term, home_lookup)) return caps;
  if (env.raw("MSYSCON") == "mintty.exe") return mintty_builtin_entry();
  return std::nullopt;
}

}  // namespace velk
