#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

#include "runner/platform/crash_stack.h"

namespace velk {

// A thread stack mapped by the pool, from `low` up:
//
//   guard page | signal stack (kSignalStackBytes) | guard page | usable stack ...
//
// The thread gets the `usable` bytes at the top; an overflow runs into the guard page below them.
// The signal stack is the thread's alternate stack for crash reports: it lies outside the part
// the C library knows as the thread's stack, so it stays valid to the thread's very end (a
// signal during the thread's exit still finds it), and the pool hands it on with the rest only
// after a join. Its own guard page catches a handler that outgrows it.
struct ThreadStack {
  static constexpr std::size_t kSignalStackBytes = kCrashStackBytes;

  std::byte* low = nullptr;
  std::size_t mapped = 0;  // the whole mapping, guard pages included
  std::size_t size = 0;    // the size it was asked for, which it is kept under

  void* signal_stack() const;
  void* usable_low() const;
  std::size_t usable() const;
};

// Stacks for threads that each run one check and are then joined. A thread's stack is mapped once
// and handed to the next thread after a join, so a run of thousands of checks maps a handful of
// stacks instead of having the C library release and fault in fresh ones for every thread.
// Stacks are kept apart by the size they were asked for. Safe to use from any thread.
class StackPool {
 public:
  StackPool() = default;
  ~StackPool();  // unmaps the idle stacks; stacks handed out and not given back are left alone
  StackPool(const StackPool&) = delete;
  StackPool& operator=(const StackPool&) = delete;

  // The pool of check threads, for the whole process; never destroyed, as threads abandoned to run
  // on may outlive everything else.
  static StackPool& process_wide();

  // A stack whose usable part holds at least `size` bytes for the thread's own frames besides what
  // the C library puts at its top (the thread's descriptor and thread-local storage). Returns 0,
  // or EAGAIN when no memory could be mapped (as thread creation reports it).
  int take(std::size_t size, ThreadStack& stack);
  // Keeps `stack` for the next thread that asks for its size. Only for a stack no thread runs on
  // any more: after its thread was joined, or when its thread could not be created.
  void give_back(const ThreadStack& stack);

  // The number of stacks of `size` waiting for a thread.
  std::size_t idle(std::size_t size) const;

  // What the C library takes from the top of a stack for each thread, besides its frames.
  static std::size_t room_for_thread_data();

 private:
  mutable std::mutex mutex_;
  std::map<std::size_t, std::vector<ThreadStack>> idle_;
};

}  // namespace velk
