// Linked only into executables that carry the C library inside them (-static). There our own
// pthread_create (platform/thread_start_hook.cpp) overrides the library's, which the static archive
// defines weakly, and RTLD_NEXT finds nothing to forward to; the library's creation function is
// still reachable under its versioned internal name. A strong reference here also makes the linker
// take that function from the archive.

#include <pthread.h>

extern "C" int __pthread_create_2_1(pthread_t* thread, const pthread_attr_t* attr,
                                    void* (*routine)(void*), void* arg);

extern "C" int velk_library_pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                           void* (*routine)(void*), void* arg) {
  return __pthread_create_2_1(thread, attr, routine, arg);
}
