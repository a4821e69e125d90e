#pragma once

#include <string_view>

#include "runner/faults/check_context.h"

namespace velk {

// A supervisor that is about to kill a runner for a check that overran its time limit (velk-ci)
// first asks it what its running checks printed so far and where each is stuck. It opts in by
// naming, in VELK_HANG_REPORT_FD, a socket of which it holds the other end; a runner started
// without it behaves as if none of this existed. Each byte read from the socket is a request; the
// answer, written back on it, is per running check
//   "hung {name bytes} {output bytes} {stack bytes}\n" then the name, the captured output so far
//   (empty with capture off) and its thread's stack as a fault report's backtrace shows it,
// then "end\n". The request is read by a thread of its own, not at signal time; only the stack
// sample itself runs in a signal handler, on the check's thread.

// Starts the thread that answers, once per process, when the supervisor asked for it. From the
// controlling thread, before checks start.
void start_hang_reporter();

// Makes the calling check thread known to the reporter while it runs its check's body: while it
// exists, an answer describes it. Costs nothing when no supervisor asked, and allocates nothing
// either way: a check thread must be able to start when memory has run out, so that its result
// says so instead of failing before its body.
class HangWatch {
 public:
  HangWatch(std::string_view name, CheckContext& context);
  ~HangWatch();
  HangWatch(const HangWatch&) = delete;
  HangWatch& operator=(const HangWatch&) = delete;

  std::string_view name() const { return name_; }
  CheckContext& context() const { return context_; }
  pthread_t thread() const { return thread_; }

 private:
  std::string_view name_;
  CheckContext& context_;
  pthread_t thread_{};
  bool watched_ = false;
  // The reporter's list of running checks is made of the watches themselves.
  HangWatch* previous_ = nullptr;
  HangWatch* next_ = nullptr;
  friend struct HangWatchList;
};

}  // namespace velk
