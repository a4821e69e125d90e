#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velk {

// A failed write or flush of a report destination. Report writers throw it and the runner lets it
// end the run or listing; the entry prints it with `debug_form`.
class OutputError : public std::runtime_error {
 public:
  // `os_error` is the errno value, or 0 for errors that do not come from the system
  // (for example a terminal sequence that cannot be expanded).
  OutputError(int os_error, std::string message);

  int os_error() const { return os_error_; }
  // A diagnostic rendering such as `Os { code: 28, message: "No space left on device" }`.
  std::string debug_form() const;

  static OutputError from_errno(int os_error);
  static OutputError invalid_data(std::string message);

 private:
  int os_error_;
};

// Where report text goes. Every operation throws OutputError on failure.
class OutputStream {
 public:
  virtual ~OutputStream() = default;
  virtual void write(std::string_view bytes) = 0;
  virtual void flush() = 0;
};

// Writes straight to a file descriptor with write(2), unbuffered, so report text is never held
// back and never passes through the capture of check output.
class FdOutputStream final : public OutputStream {
 public:
  explicit FdOutputStream(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;
  void flush() override {}

 private:
  int fd_;
};

// Gathers what is written into large blocks for `target`, for output that nobody reads piece by
// piece while it is produced, such as a listing: one write(2) per listed line would cost more
// than the listing itself. `flush` is where a writer's piece ends, not a request to write: the
// bytes go out when a block is full and at `drain`. Writers that must show each piece at once (a
// run's reports) are given the plain stream instead.
//
// The owner calls `drain` at the end, where a failure is reported like any write error. The
// destructor drains too, ignoring errors, so that what was listed before an error that ends the
// process reaches the destination ahead of the error's own line.
class BufferedOutputStream final : public OutputStream {
 public:
  // A write per several hundred listed lines, in a block of a few pages: a listing is a
  // short-lived process, which pays for every page it touches more than for a write.
  static constexpr std::size_t kDefaultCapacity = 16 * 1024;

  explicit BufferedOutputStream(OutputStream& target, std::size_t capacity = kDefaultCapacity)
      : target_(target), capacity_(capacity) {}
  BufferedOutputStream(const BufferedOutputStream&) = delete;
  BufferedOutputStream& operator=(const BufferedOutputStream&) = delete;
  ~BufferedOutputStream() override;

  void write(std::string_view bytes) override;
  void flush() override {}
  // Hands everything gathered to the target and flushes it. Throws OutputError; the bytes are
  // dropped then all the same, so that they are never written twice.
  void drain();

 private:
  void drain_pending();

  OutputStream& target_;
  std::size_t capacity_;
  std::string pending_;
};

// Collects everything in memory; for writers under test.
class StringOutputStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  void flush() override {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace velk
