/*
 * Keeps two text views per thread, a name and an owning check, and answers from them without
 * locks, since a thread reads and writes just its own.
 */
#include "runner/platform/thread_name.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velk {
namespace {
thread_local std::string_view t_name;
// Separate from the view, so that an empty name still counts as given.
thread_local bool t_named = false;
thread_local std::string_view t_owner;
}  // namespace

void set_current_thread_name(std::string_view name) {
  t_name = name;
  t_named = true;
}

std::string_view current_thread_name_view() noexcept { return t_named ? t_name : "<unnamed>"; }

void set_current_thread_owner(std::string_view check_name) { t_owner = check_name; }

std::string_view crash_thread_name_view() noexcept {
  if (t_named) return t_name;
  return t_owner.empty() ? "<unnamed>" : t_owner;
}

std::string current_thread_name() { return std::string(current_thread_name_view()); }

void set_os_thread_name(std::string_view name) {
  char kernel_name[16] = {};
  // Stops at 15 bytes, so the zeroed array always ends in a terminator.
  name.copy(kernel_name, sizeof kernel_name - 1);
  pthread_setname_np(pthread_self(), kernel_name);
}

long current_thread_os_id() { return static_cast<long>(syscall(SYS_gettid)); }

}  // namespace velk
