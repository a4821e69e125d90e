#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <string>

namespace velk {

// The system call that creates a thread; replaceable so that tests can make the system refuse.
using CreateThreadFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// A named POSIX thread with a chosen stack size.
class CheckThread {
 public:
  // Starts `body` on a new thread named `name`. Returns 0, or the error the system gave (EAGAIN
  // when it refused for its thread limit), in which case `body` does not run.
  static int start(CheckThread& thread, std::string name, std::size_t stack_size,
                   std::function<void()> body, CreateThreadFn create = pthread_create);

  void join();
  // Leaves the thread running on its own; it is never joined.
  void detach();

 private:
  pthread_t handle_{};
};

}  // namespace velk
