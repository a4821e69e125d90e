#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace velk {

// The captured output of one check: standard output and standard error of the check's thread
// and of every thread it starts, interleaved in the order written. Lives in the check's
// CheckContext, which threads the check starts hold alive for as long as they run.
class CaptureBuffer {
 public:
  // Never throws: bytes for which no memory can be had are counted instead. An exception here
  // would reach the standard stream that wrote them, which would then stay failed, and silent,
  // for every check of the process.
  void append(std::string_view bytes) noexcept;
  // Moves the bytes out: a check's output can be large and is never copied on its way to the
  // report. Threads that outlive their check append to an empty buffer afterwards. When bytes
  // were lost since the last take, a line at the end says how many (lost_output_line).
  std::string take();

  // For a thread that is about to end the process: the bytes so far, without waiting for a lock
  // that a crashed thread may hold. The buffer is locked for good when that succeeds, so nothing
  // changes it while the caller writes the view out.
  std::string_view final_view() noexcept;
  // The same for a thread that ends the process by exit(), where no crashed thread holds the lock:
  // it is waited for, since the controlling thread may be taking the buffer of a check that has
  // finished while a thread the check left behind exits.
  std::string_view final_view_when_locked();

  // A copy of the bytes so far, for a report made while the check may still be writing; nothing
  // when the buffer is locked right now (its writer may hold it for as long as it hangs).
  std::optional<std::string> try_copy() const;

 private:
  mutable std::mutex mutex_;
  std::string bytes_;
  std::size_t lost_ = 0;
};

// "error: {n} bytes of output were lost: memory allocation failed\n".
std::string lost_output_line(std::size_t lost);

// Routes std::cout, std::cerr, std::clog and C stdio on stdout/stderr through a per-thread
// switch: a thread with a capture buffer appends to it, any other thread writes straight to file
// descriptor 1 or 2 without buffering, so output keeps its order relative to report text.
// Idempotent; called once at start of the entry.
void install_output_routing();

// The capture buffer of the calling thread (null when its output is not captured). The thread
// keeps a plain pointer, so that installing a buffer costs nothing; whoever installs it keeps it
// alive while it is installed.
CaptureBuffer* thread_capture();
void set_thread_capture(CaptureBuffer* buffer);

// Writes to the calling thread's capture buffer when it has one, else to `fd` (1 or 2).
void emit_output(int fd, std::string_view bytes);

}  // namespace velk
