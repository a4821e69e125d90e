#include "runner/support/thread_name.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>

namespace velk {
namespace {
thread_local std::optional<std::string> t_name;
}

void set_current_thread_name(std::string_view name) {
  t_name = std::string(name);
  // The kernel keeps 15 bytes; the full name lives on in `t_name` for fault reports. The main
  // thread keeps its kernel name, which is the process's name in ps and top.
  if (getpid() != current_thread_os_id()) {
    const std::string kernel_name(name.substr(0, 15));
    pthread_setname_np(pthread_self(), kernel_name.c_str());
  }
}

std::string current_thread_name() { return t_name.value_or("<unnamed>"); }

long current_thread_os_id() { return static_cast<long>(syscall(SYS_gettid)); }

}  // namespace velk
