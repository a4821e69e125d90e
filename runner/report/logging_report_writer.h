#pragma once

#include "runner/report/run_log.h"
#include "runner/run/report_writer.h"

namespace velk {

// Puts the log file beside any report writer: each result is logged just before the writer
// reports it, each listed entry just after, so the log holds a line for every result the
// report shows and the first failure of either output ends the run. With no log (`log` null)
// it only forwards. Holds both by reference; they must outlive it.
class LoggingReportWriter final : public ReportWriter {
 public:
  LoggingReportWriter(ReportWriter& inner, RunLog* log) : inner_(inner), log_(log) {}

  void listing_started() override { inner_.listing_started(); }
  void check_listed(const TestDescriptor& check, std::string_view kind_word) override;
  void listing_finished(const ListingCounts& counts) override { inner_.listing_finished(counts); }

  void run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override {
    inner_.run_started(count, shuffle_seed);
  }
  void check_started(const TestDescriptor& check) override { inner_.check_started(check); }
  void check_still_running(const TestDescriptor& check) override {
    inner_.check_still_running(check);
  }
  void check_finished(const CheckResult& result, const RunCounters& counters) override;
  bool run_finished(const RunCounters& counters) override { return inner_.run_finished(counters); }
  void flush_before_wait() override { inner_.flush_before_wait(); }

 private:
  ReportWriter& inner_;
  RunLog* log_;
};

}  // namespace velk
