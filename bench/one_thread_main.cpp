// The floor of a program that runs one check the way the runner must: the standard streams
// constructed (their output is captured), and one thread with the runner's stack size, named from
// inside, created and joined. Nothing is run or reported.
#include <pthread.h>

#include <iostream>

namespace {

void* name_itself(void*) {
  pthread_setname_np(pthread_self(), "check");
  return nullptr;
}

}  // namespace

int main() {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 2 * 1024 * 1024);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, name_itself, nullptr) != 0) return 1;
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return 0;
}
