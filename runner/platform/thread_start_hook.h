#pragma once

#include <pthread.h>

namespace velk {

using ThreadRoutine = void* (*)(void*);
// The C library's thread creation, as pthread_create is called.
using CreateThreadFn = int (*)(pthread_t*, const pthread_attr_t*, ThreadRoutine, void*);

// Decides how one thread of the process is created: it may wrap `routine` and `arg`, and must
// call `create` (the C library's own) to start the thread. Returns what pthread_create returns.
using ThreadStartHook = int (*)(CreateThreadFn create, pthread_t* thread,
                                const pthread_attr_t* attr, ThreadRoutine routine, void* arg);

// Every thread creation in the process passes through this project's pthread_create, std::thread
// and shared libraries included (the package links with --export-dynamic-symbol=pthread_create).
// While a hook is set it decides; without one, threads are created as the C library would.
void set_thread_start_hook(ThreadStartHook hook);

}  // namespace velk
