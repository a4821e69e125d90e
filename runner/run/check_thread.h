#pragma once

#include <pthread.h>

#include <cstddef>

namespace velk {

// The system call that creates a thread; replaceable so that tests can make the system refuse.
using CreateThreadFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// A POSIX thread with a chosen stack size.
class CheckThread {
 public:
  // Starts `routine(arg)` on a new thread. Returns 0, or the error the system gave (EAGAIN when
  // it refused for its thread limit), in which case nothing runs.
  int start(std::size_t stack_size, void* (*routine)(void*), void* arg,
            CreateThreadFn create = pthread_create);

  void join();
  // Leaves the thread running on its own; it is never joined.
  void detach();

 private:
  pthread_t handle_{};
};

}  // namespace velk
