#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace velk {

// The captured output of one check: standard output and standard error of the check's thread
// and of every thread it starts, interleaved in the order written. Always owned by a shared_ptr:
// threads the check starts hold it alive for as long as they run.
class CaptureBuffer : public std::enable_shared_from_this<CaptureBuffer> {
 public:
  void append(std::string_view bytes);
  std::string contents() const;

 private:
  mutable std::mutex mutex_;
  std::string bytes_;
};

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

// While enabled, every new thread (std::thread or pthread_create alike) starts with the capture
// buffer of the thread that creates it.
void enable_thread_start_hook(bool enabled);

// Writes to the calling thread's capture buffer when it has one, else to `fd` (1 or 2).
void emit_output(int fd, std::string_view bytes);

}  // namespace velk
