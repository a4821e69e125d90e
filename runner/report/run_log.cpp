#include "runner/report/run_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runner/report/run_log_line.h"
#include "text/output_stream.h"

namespace velk {

RunLog RunLog::open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw OutputError::from_errno(errno);
  if (fd > 2) return RunLog(fd);
  // A standard stream was closed, and open handed out its descriptor: the log would take in the
  // report or the error lines meant for that stream. It moves out of their way, so that writes to
  // the closed stream fail as they should.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  if (moved < 0) throw OutputError::from_errno(error);
  return RunLog(moved);
}

RunLog::RunLog(RunLog&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

RunLog& RunLog::operator=(RunLog&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

RunLog::~RunLog() {
  if (fd_ >= 0) ::close(fd_);
}

void RunLog::write(std::string_view bytes) { FdOutputStream(fd_).write(bytes); }

void RunLog::log_result(const CheckResult& result) { write(run_log_line(result)); }

void RunLog::log_listed(const TestDescriptor& check, std::string_view kind_word) {
  write(listing_log_line(check, kind_word));
}

}  // namespace velk
