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
  // Recorded apart from `events`: where the runner catches the writer up is not an event.
  void flush_before_wait() override { caught_up_after.push_back(events.size()); }

  std::vector<std::string> events;
  std::vector<CheckResult> results;
  // For each call of flush_before_wait, how many events had come before it.
  std::vector<std::size_t> caught_up_after;
  RunCounters final_counters;
};

}  // namespace velk::testing
