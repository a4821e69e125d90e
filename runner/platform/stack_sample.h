#pragma once

#include <pthread.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace velk {

// Samples where another thread of this process is: the thread is sent a signal whose handler
// records its return addresses into memory set aside beforehand. The handler allocates nothing
// and takes no lock. For reports about a thread that is stuck, made from another thread.

// Installs the handler and readies the unwinder (whose first use may allocate). Call once from
// an ordinary context before sampling; false when the signal cannot be had.
bool install_stack_sampler();

// The stack of `thread`, innermost first: the instruction it was at, then its return addresses,
// each less one so that it falls inside its call. Where the signal's context does not tell the
// instruction (other processors), the handler's own frames and the signal's return path come
// first. Empty when the thread did not answer within `patience`. The thread must stay alive
// until this returns; one caller at a time.
std::vector<std::uintptr_t> sample_thread_stack(pthread_t thread,
                                                std::chrono::milliseconds patience);

}  // namespace velk
