#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <vector>

namespace velk {

// A thread stack mapped by the pool: `low` is the lowest byte of the mapping, a guard page that
// faults on overflow; the thread gets the `usable` bytes above it.
struct ThreadStack {
  std::byte* low = nullptr;
  std::size_t mapped = 0;  // the whole mapping, guard page included
  std::size_t size = 0;    // the size it was asked for, which it is kept under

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
