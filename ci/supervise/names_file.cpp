/*
 * Gathers the names into blocks, writes them to a memory file and rewinds it for the runner. The
 * object owns the descriptor from its creation, so a failed write closes it and a move hands it
 * on.
 */
#include "ci/supervise/names_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "protocol/supervisor_channels.h"

namespace velk::ci {
namespace {

bool write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Gathered into writes of this size: a batch may name every check of a suite of thousands.
constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

std::optional<NamesFile> NamesFile::write(std::span<const std::string_view> names,
                                          std::string& error) {
  int fd = ::memfd_create("velk-check-names", MFD_CLOEXEC);
  // Above the standard streams, which the runner's own dup2 onto 0 to 2 would replace.
  if (fd >= 0 && fd <= 2) {
    // Gives the lowest free descriptor from 3 up, or -1, which the check below reports.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
  }
  if (fd < 0) {
    error = "cannot hand the check names to the runner: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  NamesFile file(fd);
  std::string block;
  block.reserve(kBlock);
  bool written = true;
  for (const std::string_view name : names) {
    // With 65530 bytes held, a name of 10 needs 11 more: 65541 is over 65536, so the block goes
    // out first.
    if (block.size() + name.size() + 1 > kBlock) {
      written = written && write_fully(fd, block);
      block.clear();
    }
    // The block was emptied just above, so writing past it keeps the names in order.
    if (name.size() + 1 > kBlock) {
      written = written && write_fully(fd, name) && write_fully(fd, std::string_view("\0", 1));
    } else {
      block.append(name);
      block.push_back('\0');
    }
  }
  written = written && write_fully(fd, block);
  // An inherited descriptor shares its file offset: without the rewind the runner would start
  // reading at the end.
  if (!written || ::lseek(fd, 0, SEEK_SET) != 0) {
    error = "cannot hand the check names to the runner: " + std::string(std::strerror(errno));
    return std::nullopt;
  }
  return file;
}

NamesFile::~NamesFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string NamesFile::environment_entry() const {
  return std::string(velk::kCheckNamesVariable) + "=" + std::to_string(fd_);
}

}  // namespace velk::ci
