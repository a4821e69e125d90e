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
  if (const int rc = pthread_attr_setstacksize(attributes.get(), stack_size); rc != 0) return rc;
  return create(&handle_, attributes.get(), routine, arg);
}

void CheckThread::join() { pthread_join(handle_, nullptr); }

void CheckThread::detach() { pthread_detach(handle_); }

}  // namespace velk
