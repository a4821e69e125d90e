#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "runner/faults/abort.h"
#include "runner/faults/capture.h"

namespace velk {

// What a check shares with every thread it starts: the check's name, where their printed output
// goes, and the first abort that ended one of those threads. Always owned by a shared_ptr: a
// started thread holds it for as long as it runs, even past the end of its check.
class CheckContext : public std::enable_shared_from_this<CheckContext> {
 public:
  // `check_name` must live as long as the process: started threads may outlive the run.
  CheckContext(bool capture, std::string_view check_name)
      : capturing_(capture), check_name_(check_name) {}
  CheckContext(const CheckContext&) = delete;
  CheckContext& operator=(const CheckContext&) = delete;

  // Null when the check's output is not captured.
  CaptureBuffer* capture() { return capturing_ ? &capture_ : nullptr; }

  std::string_view check_name() const { return check_name_; }

  // Keeps the first abort that ended a thread started by the check: the check fails with it. Once
  // the check's result has been taken (close_result), the abort is a late fault and fails the run
  // instead (late_faults.h).
  void record_thread_abort(AbortMessage message);
  std::optional<AbortMessage> take_thread_abort();
  // The last look at the check's thread aborts, as its result is put together: whatever abort
  // came in since the body returned; any that comes later is a late fault.
  std::optional<AbortMessage> close_result();

  // Counts an expectation that failed on one of the check's threads (its report, `message`, is
  // already in the output): the check fails for it when its body has ended. Once the result has
  // been taken, it is a late fault instead, like a late abort.
  void record_failed_expectation(std::string_view message);
  // The expectations failed so far; final once close_result has been called.
  std::uint32_t failed_expectations() const {
    return failed_expectations_.load(std::memory_order_relaxed);
  }

 private:
  bool capturing_;
  std::string_view check_name_;
  CaptureBuffer capture_;
  std::mutex mutex_;
  std::optional<AbortMessage> thread_abort_;
  bool result_closed_ = false;
  std::atomic<std::uint32_t> failed_expectations_{0};
};

// The context of the check the calling thread works for (null outside checks). Whoever installs
// it keeps it alive while it is installed; installing also installs its capture buffer.
CheckContext* thread_check_context();
void set_thread_check_context(CheckContext* context);

// While enabled, every new thread (std::thread or pthread_create alike) starts in the check
// context of the thread that creates it, and an abort that would leave such a thread ends that
// thread alone and is recorded for its check. Such a thread's crash report names the check.
void enable_thread_start_hook(bool enabled);

}  // namespace velk
