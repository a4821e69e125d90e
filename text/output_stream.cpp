#include "text/output_stream.h"

#include <cstring>

#include "text/fd_write.h"
#include "text/utf8.h"

namespace velk {

OutputError::OutputError(int os_error, std::string message)
    : std::runtime_error(std::move(message)), os_error_(os_error) {}

OutputError OutputError::from_errno(int os_error) {
  return OutputError(os_error, std::strerror(os_error));
}

OutputError OutputError::invalid_data(std::string message) {
  return OutputError(0, std::move(message));
}

std::string OutputError::debug_form() const {
  if (os_error_ == 0) return "Custom { kind: InvalidData, error: " + debug_quote(what()) + " }";
  return "Os { code: " + std::to_string(os_error_) + ", message: " + debug_quote(what()) + " }";
}

void FdOutputStream::write(std::string_view bytes) {
  if (const int error = write_fully(fd_, bytes); error != 0) throw OutputError::from_errno(error);
}

BufferedOutputStream::~BufferedOutputStream() {
  try {
    drain();
  } catch (const OutputError&) {
    // The owner reports errors through `drain`; here the output is already past saving.
  }
}

void BufferedOutputStream::write(std::string_view bytes) {
  if (pending_.size() + bytes.size() > capacity_) drain_pending();
  // A piece as large as a whole block goes out as it is, rather than through the buffer.
  if (bytes.size() >= capacity_) {
    target_.write(bytes);
    return;
  }
  if (pending_.capacity() < capacity_) pending_.reserve(capacity_);
  pending_.append(bytes);
}

void BufferedOutputStream::drain_pending() {
  if (pending_.empty()) return;
  std::string bytes;
  bytes.swap(pending_);
  // Dropped even when the write fails: a failed block is never written a second time.
  target_.write(bytes);
  bytes.clear();
  pending_.swap(bytes);
}

void BufferedOutputStream::drain() {
  drain_pending();
  target_.flush();
}

}  // namespace velk
