/*
 * Sets and clears the calling thread's alternate signal stack through sigaltstack, either by
 * direct call or for the lifetime of an object.
 */
#include "runner/platform/crash_stack.h"

#include <csignal>

namespace velk {

bool use_crash_stack(void* bytes, std::size_t size) noexcept {
  stack_t stack{};
  stack.ss_sp = bytes;
  stack.ss_size = size;
  return sigaltstack(&stack, nullptr) == 0;
}

void remove_crash_stack() noexcept {
  stack_t disabled{};
  disabled.ss_flags = SS_DISABLE;
  sigaltstack(&disabled, nullptr);
}

CrashStack::CrashStack() noexcept : installed_(use_crash_stack(bytes_, sizeof bytes_)) {}

CrashStack::~CrashStack() {
  // After a failed install, whatever signal stack the thread had is left in place.
  if (installed_) remove_crash_stack();
}

}  // namespace velk
