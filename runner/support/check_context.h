#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "runner/support/abort.h"
#include "runner/support/capture.h"

namespace velk {

// What a check shares with every thread it starts: where their printed output goes, and the first
// abort that ended one of those threads. Always owned by a shared_ptr: a started thread holds it
// for as long as it runs, even past the end of its check.
class CheckContext : public std::enable_shared_from_this<CheckContext> {
 public:
  explicit CheckContext(bool capture) : capturing_(capture) {}
  CheckContext(const CheckContext&) = delete;
  CheckContext& operator=(const CheckContext&) = delete;

  // Null when the check's output is not captured.
  CaptureBuffer* capture() { return capturing_ ? &capture_ : nullptr; }

  // Keeps the first abort that ended a thread started by the check: the check fails with it.
  void record_thread_abort(AbortMessage message);
  std::optional<AbortMessage> take_thread_abort();

 private:
  bool capturing_;
  CaptureBuffer capture_;
  std::mutex mutex_;
  std::optional<AbortMessage> thread_abort_;
};

// The context of the check the calling thread works for (null outside checks). Whoever installs
// it keeps it alive while it is installed; installing also installs its capture buffer.
CheckContext* thread_check_context();
void set_thread_check_context(CheckContext* context);

// While enabled, every new thread (std::thread or pthread_create alike) starts in the check
// context of the thread that creates it, and an abort that would leave such a thread ends that
// thread alone and is recorded for its check.
void enable_thread_start_hook(bool enabled);

}  // namespace velk
