#include "runner/platform/thread_start_hook.h"

#include <dlfcn.h>

#include <atomic>

namespace velk {
namespace {

std::atomic<ThreadStartHook> g_hook{nullptr};

}  // namespace

void set_thread_start_hook(ThreadStartHook hook) { g_hook.store(hook); }

}  // namespace velk

// Defined only in statically linked executables (static_thread_start.cpp); null elsewhere.
extern "C" [[gnu::weak]] int velk_library_pthread_create(pthread_t* thread,
                                                         const pthread_attr_t* attr,
                                                         void* (*routine)(void*), void* arg);

// Overrides the C library's: this object is always linked, since set_thread_start_hook lives in it.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                              void* (*routine)(void*), void* arg) {
  static const velk::CreateThreadFn real_create =
      velk_library_pthread_create != nullptr
          ? velk_library_pthread_create
          : reinterpret_cast<velk::CreateThreadFn>(dlsym(RTLD_NEXT, "pthread_create"));
  if (const velk::ThreadStartHook hook = velk::g_hook.load()) {
    return hook(real_create, thread, attr, routine, arg);
  }
  return real_create(thread, attr, routine, arg);
}
