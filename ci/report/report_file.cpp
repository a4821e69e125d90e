#include "ci/report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ci/supervise/interruption.h"
#include "text/fd_write.h"

namespace velk::ci {
namespace {

// Opens `path` as it is (through any link, creating only the end of a dangling link) and writes.
bool write_in_place(const std::string& path, std::string_view content) {
  // A FIFO's open waits for a reader, its writes for room.
  const WriteThatMayBlock may_block;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  const int error = write_fully(fd, content);
  const bool written = error == 0;
  // A device or a file system may report a failed write only when the file is closed.
  if (::close(fd) != 0 && written) return false;
  errno = error;
  return written;
}

bool replace_whole(const std::string& path, std::string_view content) {
  WholeReplacement replacement;
  return replacement.open(path) && replacement.write(content) && replacement.commit();
}

// Six letters for a temporary file's name. They need not be unpredictable, only unlikely to be
// taken: the file is created exclusively, and a name taken is drawn again.
std::string random_letters() {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::atomic<std::uint64_t> drawn{0};
  std::uint64_t bits =
      static_cast<std::uint64_t>(::getpid()) * 0x9E3779B97F4A7C15u ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (drawn.fetch_add(1) + 1) * 0xBF58476D1CE4E5B9u;
  // The finishing steps of SplitMix64, so that neighbouring inputs give unrelated letters.
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9u;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBu;
  bits ^= bits >> 31;
  std::string letters;
  for (int i = 0; i < 6; ++i) {
    letters += kLetters[bits % kLetters.size()];
    bits /= kLetters.size();
  }
  return letters;
}

// The file a link finally names, or empty when it cannot be resolved.
std::string resolved(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr),
                                                         &std::free);
  return real ? std::string(real.get()) : std::string();
}

bool write_to(const std::string& path, std::string_view content) {
  struct stat link {};
  if (::lstat(path.c_str(), &link) != 0 || S_ISREG(link.st_mode)) {
    return replace_whole(path, content);
  }
  struct stat target {};
  if (S_ISLNK(link.st_mode) && ::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
    const std::string real = resolved(path);
    if (!real.empty()) return replace_whole(real, content);
  }
  return write_in_place(path, content);
}

}  // namespace

WholeReplacement::~WholeReplacement() {
  // The reason of the step that failed is still to be told.
  const int error = errno;
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  errno = error;
}

bool WholeReplacement::open(const std::string& path) {
  path_ = path;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = path + "." + random_letters();
    // 0666 as for a plain create: the umask, and a folder's default ACL, decide the rest.
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(temporary);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool WholeReplacement::write(std::string_view content) {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (const int error = write_fully(fd_, content); error != 0) {
    errno = error;
    return false;
  }
  return true;
}

bool WholeReplacement::commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  // A file system may report a failed write only when the file is closed.
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!closed || ::rename(temporary_.c_str(), path_.c_str()) != 0) return false;
  temporary_.clear();
  return true;
}

bool write_report_file(const std::string& path, std::string_view content, std::string_view what) {
  errno = 0;
  if (write_to(path, content)) return true;
  const int error = errno;
  std::fprintf(stderr, "error: cannot write %.*s to %s: %s\n", static_cast<int>(what.size()),
               what.data(), path.c_str(), std::strerror(error));
  return false;
}

}  // namespace velk::ci
