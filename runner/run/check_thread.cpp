#include "runner/run/check_thread.h"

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
  const int rc = create(&handle_, attributes.get(), routine, arg);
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
