#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runner/run/outcome.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// One report format. The runner calls these from its controlling thread only, one at a time, in
// this order: a listing makes `listing_started`, `check_listed` per entry, `listing_finished`; a
// run makes `run_started`, then per check `check_started` ... `check_finished` (with
// `check_still_running` in between when several checks run at once), then `run_finished`.
// Every operation throws OutputError when its output fails; the first error ends the run.
// Every writer overrides every operation, so that a change of signature breaks the build.
class ReportWriter {
 public:
  virtual ~ReportWriter() = default;

  // Once, before the first listed entry.
  virtual void listing_started() = 0;
  // Once per listed entry, in listing order; `kind_word` is "test" or "benchmark".
  virtual void check_listed(const TestDescriptor& check, std::string_view kind_word) = 0;
  // Once, after the last listed entry.
  virtual void listing_finished(const ListingCounts& counts) = 0;

  // Once, before any check starts: the number of selected entries and the shuffle seed in use.
  virtual void run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) = 0;
  // Each time a check is about to run (ignored checks included).
  virtual void check_started(const TestDescriptor& check) = 0;
  // When a check has run past the long-running warning time; only when checks run in parallel.
  virtual void check_still_running(const TestDescriptor& check) = 0;
  // Once per finished check, in the order results arrive. `counters` are as they stand before
  // this result is counted. The result carries the captured output.
  virtual void check_finished(const CheckResult& result, const RunCounters& counters) = 0;
  // Once, after the last result; returns the verdict: true when no check failed.
  virtual bool run_finished(const RunCounters& counters) = 0;
  // The runner is about to wait for a check: whatever a writer holds back goes out now, so that
  // nothing already known waits on a check that may take long, hang or end the process.
  virtual void flush_before_wait() = 0;
};

}  // namespace velk
