#pragma once

#include <cstddef>

namespace velk {

// A crash report runs on the crashing thread's alternate signal stack; these give a thread one.
// The reports themselves are the runtime's (support/crash_report.h).

// Makes `bytes` (`size` of them, at least kCrashStackBytes) the calling thread's alternate signal
// stack, so that a stack overflow can be reported too. Returns whether the system took it. The
// memory must stay valid for as long as the thread may take a signal, to its very end, unless
// `remove_crash_stack` is called first. Async-signal-safe, allocates nothing.
bool use_crash_stack(void* bytes, std::size_t size) noexcept;
// Leaves the calling thread without an alternate signal stack.
void remove_crash_stack() noexcept;

// Room for the kernel's signal frame (a few KiB with AVX-512 state) and the small handler.
inline constexpr std::size_t kCrashStackBytes = 16384;

// Gives the calling thread an alternate signal stack for as long as the object lives, so that a
// stack overflow can be reported too. It lives in the frame that owns it, so it must be created
// at the top of a thread's stack (its start routine), far above where an overflow happens.
class CrashStack {
 public:
  // A thread that carries one needs this much stack on top of what its own code uses.
  static constexpr std::size_t kBytes = kCrashStackBytes;

  CrashStack() noexcept;
  ~CrashStack();
  CrashStack(const CrashStack&) = delete;
  CrashStack& operator=(const CrashStack&) = delete;

 private:
  alignas(16) char bytes_[kBytes];
  bool installed_ = false;
};

}  // namespace velk
