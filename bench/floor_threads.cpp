// The least a thread-per-check runner can cost: create and join one thread per check, with the
// same stack size the runner asks for, name the thread after its check from inside it (as the
// runner does, so that tools show which check a thread runs), and do nothing else. Keeps at most
// `parallel` threads alive, joining the oldest before starting the next, as a runner with that many
// workers would.
//
// Usage: floor_threads COUNT PARALLEL

#include <pthread.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string_view>

namespace {

constexpr std::size_t kStackSize = 2 * 1024 * 1024;

void* name_itself(void* index) {
  char name[16];
  std::snprintf(name, sizeof name, "check_%zu", reinterpret_cast<std::uintptr_t>(index) % 100000);
  pthread_setname_np(pthread_self(), name);
  return nullptr;
}

bool parse_count(std::string_view text, std::size_t& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  std::size_t parallel = 0;
  if (argc != 3 || !parse_count(argv[1], count) || !parse_count(argv[2], parallel)) {
    std::fputs("usage: floor_threads COUNT PARALLEL\n", stderr);
    return 2;
  }
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kStackSize);
  std::deque<pthread_t> running;
  for (std::size_t started = 0; started < count; ++started) {
    if (running.size() == parallel) {
      pthread_join(running.front(), nullptr);
      running.pop_front();
    }
    pthread_t thread;
    if (const int rc = pthread_create(&thread, &attributes, name_itself,
                                      reinterpret_cast<void*>(std::uintptr_t{started}));
        rc != 0) {
      std::fprintf(stderr, "pthread_create: %s\n", std::strerror(rc));
      return 1;
    }
    running.push_back(thread);
  }
  for (const pthread_t thread : running) pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return 0;
}
