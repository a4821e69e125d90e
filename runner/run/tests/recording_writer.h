#pragma once

#include <string>
#include <vector>

#include "runner/run/report_writer.h"

namespace velk::testing {

// Logs every event it receives as one line of text, so tests can check the runner's event order
// and counters without any report format.
class RecordingWriter final : public ReportWriter {
 public:
  void listing_started() override;
  void check_listed(const TestDescriptor& check, std::string_view kind_word) override;
  void listing_finished(const ListingCounts& counts) override;
  void run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void check_started(const TestDescriptor& check) override;
  void check_still_running(const TestDescriptor& check) override;
  void check_finished(const CheckResult& result, const RunCounters& counters) override;
  bool run_finished(const RunCounters& counters) override;

  std::vector<std::string> events;
  std::vector<CheckResult> results;
  RunCounters final_counters;
};

}  // namespace velk::testing
