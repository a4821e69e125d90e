#pragma once

#include <pthread.h>

#include <cstddef>

#include "runner/platform/stack_pool.h"
#include "runner/platform/thread_start_hook.h"

namespace velk {

// A POSIX thread with a chosen stack size. Its stack comes from the process-wide StackPool and
// goes back to it when the thread is joined; a detached thread keeps its stack for good, since
// it may still be running on it. The thread runs with the stack's signal stack as its alternate
// signal stack, so a crash on it, a stack overflow included, is reported.
class CheckThread {
 public:
  // Starts `routine(arg)` on a new thread, created by `create` (replaceable so that tests can make
  // the system refuse). Returns 0, or the error the system gave (EAGAIN when
  // it refused for its thread limit or had no memory for the stack), in which case nothing runs.
  int start(std::size_t stack_size, void* (*routine)(void*), void* arg,
            CreateThreadFn create = pthread_create);

  void join();
  // Leaves the thread running on its own; it is never joined.
  void detach();

 private:
  pthread_t handle_{};
  ThreadStack stack_;  // empty when the C library allocated the stack
};

}  // namespace velk
