#include "runner/faults/check_context.h"

#include <pthread.h>
#include <unistd.h>

#include <utility>

#include "protocol/exit_status.h"
#include "runner/faults/forced_unwind.h"
#include "runner/faults/forked_child.h"
#include "runner/faults/late_faults.h"
#include "runner/platform/crash_stack.h"
#include "runner/platform/thread_name.h"
#include "runner/platform/thread_start_hook.h"

namespace velk {
namespace {

thread_local CheckContext* t_context = nullptr;

struct StartPack {
  void* (*routine)(void*);
  void* arg;
  std::shared_ptr<CheckContext> context;
};

void* run_in_check_context(std::unique_ptr<StartPack> pack) {
  // The new thread shares the context for as long as it runs, even past the end of its check.
  const std::shared_ptr<CheckContext> context = std::move(pack->context);
  void* (*const routine)(void*) = pack->routine;
  void* const arg = pack->arg;
  pack.reset();
  set_thread_check_context(context.get());
  // A crash of this thread, even long after its check, is the check's: the report names it.
  set_current_thread_owner(context->check_name());
  try {
    return routine(arg);
  } catch (...) {
    if (handling_forced_unwind()) throw;  // pthread_exit and cancellation must end the thread
    // The thread's fault report has gone where its output goes; the abort ends this thread only
    // and fails the check that started it. In a child that the check forked, it ends the child.
    AbortMessage message = current_exception_message("<unknown>");
    if (in_forked_child()) ::_exit(kFailureExitStatus);
    context->record_thread_abort(std::move(message));
    return nullptr;
  }
}

void* start_in_check_context(void* raw) {
  return run_in_check_context(std::unique_ptr<StartPack>(static_cast<StartPack*>(raw)));
}

// The same with an alternate signal stack in the thread's first frame, for threads whose stack
// has room for it besides their own code.
void* start_in_check_context_with_crash_stack(void* raw) {
  CrashStack crash_stack;
  return run_in_check_context(std::unique_ptr<StartPack>(static_cast<StartPack*>(raw)));
}

// Threads asked for with a small stack keep all of it for their own code.
bool has_room_for_crash_stack(const pthread_attr_t* attr) {
  std::size_t size = 0;
  if (attr == nullptr || pthread_attr_getstacksize(attr, &size) != 0) return true;  // default
  return size >= 8 * CrashStack::kBytes;
}

// A thread created outside any check starts as the C library would start it.
int start_in_creators_context(CreateThreadFn create, pthread_t* thread, const pthread_attr_t* attr,
                              ThreadRoutine routine, void* arg) {
  if (t_context == nullptr) return create(thread, attr, routine, arg);
  auto* pack = new StartPack{routine, arg, t_context->shared_from_this()};
  const int rc = create(thread, attr,
                        has_room_for_crash_stack(attr) ? start_in_check_context_with_crash_stack
                                                       : start_in_check_context,
                        pack);
  if (rc != 0) delete pack;
  return rc;
}

}  // namespace

void CheckContext::record_thread_abort(AbortMessage message) {
  {
    std::lock_guard lock(mutex_);
    if (!result_closed_) {
      if (!thread_abort_) thread_abort_ = std::move(message);
      return;
    }
  }
  // The captured output was taken with the result: what is there now was printed since, the
  // fault report among it, and nobody else will show it.
  report_late_fault({check_name_, abort_text(message), capturing_ ? capture_.take() : ""});
}

void CheckContext::record_failed_expectation(std::string_view message) {
  {
    // Under the lock, so that a count either makes it into the result or becomes a late fault.
    std::lock_guard lock(mutex_);
    if (!result_closed_) {
      failed_expectations_.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
  report_late_fault({check_name_, std::string(message), capturing_ ? capture_.take() : ""});
}

std::optional<AbortMessage> CheckContext::close_result() {
  std::lock_guard lock(mutex_);
  result_closed_ = true;
  return std::exchange(thread_abort_, std::nullopt);
}

std::optional<AbortMessage> CheckContext::take_thread_abort() {
  std::lock_guard lock(mutex_);
  return std::exchange(thread_abort_, std::nullopt);
}

CheckContext* thread_check_context() { return t_context; }

void set_thread_check_context(CheckContext* context) {
  t_context = context;
  set_thread_capture(context != nullptr ? context->capture() : nullptr);
}

void enable_thread_start_hook(bool enabled) {
  set_thread_start_hook(enabled ? start_in_creators_context : nullptr);
}

}  // namespace velk
