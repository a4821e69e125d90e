#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velk::ci {

// The names of the checks a runner process is to run, handed over in a memory file that it
// inherits and reads (VELK_CHECK_NAMES_FD, runner/cli/supervisor_channels.h) rather than as
// arguments: the kernel refuses a program any argument over 128 KiB, and one check of such a name
// would cost its whole batch the start. Each name is followed by a NUL byte.
class NamesFile {
 public:
  // The file, to be read from its start; nothing, with the reason in `error`, when the
  // system gives none.
  static std::optional<NamesFile> write(std::span<const std::string_view> names,
                                        std::string& error);

  NamesFile(NamesFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  NamesFile& operator=(NamesFile&&) = delete;
  NamesFile(const NamesFile&) = delete;
  ~NamesFile();

  // Close-on-exec: the runner alone inherits it (SpawnExtras::inherited).
  int descriptor() const { return fd_; }
  // "VELK_CHECK_NAMES_FD={descriptor}", for the runner's environment.
  std::string environment_entry() const;

 private:
  explicit NamesFile(int fd) : fd_(fd) {}

  int fd_ = -1;
};

}  // namespace velk::ci
