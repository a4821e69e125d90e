#pragma once

#include "ci/report/check_record.h"

namespace velk::ci {

// A report written once the run is over (also after crashes and timeouts), from the records
// alone. Returns false when it could not be written; the writer has said why on standard error.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual bool write(const RunRecords& records) = 0;
};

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
  // A runner process failed the run with no check to blame (ProcessRecord::fault).
  virtual void runner_failed(const std::string& fault) = 0;
  // The run stops before every check had its turn: a signal, or the test engine's deadline.
  virtual void run_stopped(const std::string& reason) = 0;
};

}  // namespace velk::ci
