#include "ci/report/report_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ci/supervise/interruption.h"
#include "runner/platform/fd_write.h"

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
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  bool ok = file != nullptr;
  if (ok) {
    ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    ok = std::fclose(file) == 0 && ok;
  }
  if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    std::remove(partial.c_str());
    errno = error;
  }
  return ok;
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

bool write_report_file(const std::string& path, std::string_view content, std::string_view what) {
  errno = 0;
  if (write_to(path, content)) return true;
  const int error = errno;
  std::fprintf(stderr, "error: cannot write %.*s to %s: %s\n", static_cast<int>(what.size()),
               what.data(), path.c_str(), std::strerror(error));
  return false;
}

}  // namespace velk::ci
