#include "runner/platform/check_thread.h"

#include <cstring>

#include "runner/platform/crash_stack.h"

namespace velk {
namespace {

// Owns a pthread attribute object for the length of a start.
class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attr_); }
  ~ThreadAttributes() { pthread_attr_destroy(&attr_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_;
};

// What the new thread runs. It travels in the stack's signal stack, which no signal can use
// before the thread has read it and made it its alternate stack: a start allocates nothing.
struct StartRecord {
  void* (*routine)(void*);
  void* arg;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The address sanitizer's runtime unmaps whatever alternate stack a thread has when it ends,
// taking it for the one it gave the thread; the pool's must be out of its sight by then, also
// when the thread ends by pthread_exit.
struct CrashStackRemoval {
  bool installed = false;
  ~CrashStackRemoval() {
    if (installed) remove_crash_stack();
  }
};
#else
struct CrashStackRemoval {
  bool installed = false;
};
#endif

void* start_on_signal_stack(void* signal_stack) {
  StartRecord record;
  std::memcpy(&record, signal_stack, sizeof record);
  // Never removed, which would cost a second system call per thread: the memory is the pool's,
  // and a thread's stack goes to another thread only after a join, once the system has stopped
  // delivering signals to this one.
  [[maybe_unused]] const CrashStackRemoval removal{
      use_crash_stack(signal_stack, ThreadStack::kSignalStackBytes)};
  return record.routine(record.arg);
}

}  // namespace

int CheckThread::start(std::size_t stack_size, void* (*routine)(void*), void* arg,
                       CreateThreadFn create) {
  ThreadAttributes attributes;
  StackPool& pool = StackPool::process_wide();
  if (const int rc = pool.take(stack_size, stack_); rc != 0) return rc;
  if (const int rc = pthread_attr_setstack(attributes.get(), stack_.usable_low(), stack_.usable());
      rc != 0) {
    pool.give_back(stack_);
    stack_ = {};
    return rc;
  }
  const StartRecord record{routine, arg};
  std::memcpy(stack_.signal_stack(), &record, sizeof record);
  const int rc = create(&handle_, attributes.get(), start_on_signal_stack, stack_.signal_stack());
  if (rc != 0) {
    // No thread ever ran on it.
    pool.give_back(stack_);
    stack_ = {};
  }
  return rc;
}

void CheckThread::join() {
  pthread_join(handle_, nullptr);
  // The thread has ended for good once the join returns: the C library has waited for the
  // kernel to clear its id, after its last use of the stack.
  if (stack_.low != nullptr) StackPool::process_wide().give_back(stack_);
  stack_ = {};
}

void CheckThread::detach() {
  pthread_detach(handle_);
  // The thread may run on for the rest of the process; its stack goes with it.
  stack_ = {};
}

}  // namespace velk
