#pragma once

#include <cstdio>
#include <string>

#include "ci/model/run_observer.h"
#include "ci/model/run_records.h"

namespace velk::ci {

// The console report as the run goes: a header, a line per finished check and per runner
// restart, so that a CI log shows progress; `finish` writes the failures and the summary. The
// lines of the checks that finished together go out together when the supervisor is caught up:
// a run of many quick checks then costs a write per batch of results rather than per check, and
// no line waits while the supervisor does. Everything else is flushed at once.
class ConsoleReport : public RunObserver {
 public:
  ConsoleReport(std::FILE* out, std::string suite, Shard shard, bool show_output)
      : out_(out), suite_(std::move(suite)), shard_(shard), show_output_(show_output) {}

  void run_started(std::size_t checks, unsigned repetitions) override;
  void check_finished(const CheckRecord& record) override;
  void runner_restarted(const std::string& reason, std::size_t rerun) override;
  void runner_failed(const std::string& fault) override;
  void run_stopped(const std::string& reason) override;
  void flush_before_wait() override;
  void finish(const RunRecords& records);
  // The error number of the first write to `out` that failed (a full disk, a closed reader), or
  // 0. The run goes on without its console; the caller decides what the failure costs.
  int write_error() const { return write_error_; }

 private:
  // Writes `text` and flushes it; `write` leaves it to the next flush.
  void put(const std::string& text);
  void write(const std::string& text);
  // Flushes, and keeps the first error of a write (`written` false) or of the flush.
  void flushed(bool written);

  std::FILE* out_;
  std::string suite_;
  Shard shard_;
  bool show_output_;
  unsigned repetitions_ = 1;
  int write_error_ = 0;
};

}  // namespace velk::ci
