#pragma once

#include <cstddef>
#include <string>

#include "ci/model/check_record.h"

namespace velk::ci {

// What the supervisor tells while it runs, in the order things happen. The console report is
// one; a recording observer in the tests is another.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Once, after the listing: how many checks this shard holds, and how often they run.
  virtual void run_started(std::size_t checks, unsigned repetitions) = 0;
  // Each finished check, as soon as its outcome is known.
  virtual void check_finished(const CheckRecord& record) = 0;
  // A runner process ended before its run did: what happened, and how many checks run again.
  virtual void runner_restarted(const std::string& reason, std::size_t rerun) = 0;
  // A runner process failed the run with no check to blame (a RunnerFault).
  virtual void runner_failed(const std::string& fault) = 0;
  // The run stops before every check had its turn: a signal, or the test engine's deadline.
  virtual void run_stopped(const std::string& reason) = 0;
  // Everything the runner wrote so far is handled and the supervisor is about to wait for more:
  // what an observer holds back goes out now.
  virtual void flush_before_wait() = 0;
};

}  // namespace velk::ci
