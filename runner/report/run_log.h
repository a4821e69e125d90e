#pragma once

#include <string>
#include <string_view>

#include "runner/run/outcome.h"

namespace velk {

// The plain-text log file: one line per finished check of a run, or per listed entry of a
// listing. Lines go straight to the file descriptor with write(2), unbuffered, so that a run
// that ends early leaves every line written so far. Owns the descriptor; move-only.
class RunLog {
 public:
  // Creates `path` (permission bits 0666 less the umask) or empties it. The descriptor is closed
  // on exec and never one of the standard streams', even when one of those is closed. Throws
  // OutputError.
  static RunLog open(const std::string& path);

  RunLog(RunLog&& other) noexcept;
  RunLog& operator=(RunLog&& other) noexcept;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog();

  // The run line of a finished check. Throws OutputError.
  void log_result(const CheckResult& result);
  // The listing line of a listed entry. Throws OutputError.
  void log_listed(const TestDescriptor& check, std::string_view kind_word);

 private:
  explicit RunLog(int fd) : fd_(fd) {}
  void write(std::string_view bytes);

  int fd_;
};

}  // namespace velk
