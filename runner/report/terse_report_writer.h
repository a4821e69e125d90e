#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "runner/report/console_output.h"
#include "runner/report/console_settings.h"
#include "runner/run/report_writer.h"

namespace velk {

// The compact console report: one character per check ("." passed, "i" ignored), a progress count
// after every 87 characters, a line of its own for each failed check and each benchmark, then the
// same sections and summary as the detailed report. It never shows execution times, so
// `time_limits` is ignored.
class TerseReportWriter final : public ReportWriter {
 public:
  TerseReportWriter(ConsoleOutput& out, ConsoleSettings settings);

  void listing_started() override;
  void check_listed(const TestDescriptor& check, std::string_view kind_word) override;
  void listing_finished(const ListingCounts& counts) override;

  void run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void check_started(const TestDescriptor& check) override;
  void check_still_running(const TestDescriptor& check) override;
  void check_finished(const CheckResult& result, const RunCounters& counters) override;
  bool run_finished(const RunCounters& counters) override;
  void flush_before_wait() override {}  // every piece is written at once

 private:
  void write_result_character(std::string_view character, TermColor color);
  void write_failure_line(const TestDescriptor& check);
  void write_bench_line_head(const TestDescriptor& check);
  void write_progress_count();
  // Writes an end-of-run section piece by piece, captured output straight from the counters.
  void write_section(std::string_view title, std::span<const CapturedOutput> entries);

  ConsoleOutput* out_;
  ConsoleSettings settings_;
  std::string listed_line_;  // the line being listed, its storage reused for the next
  std::size_t total_checks_ = 0;
  std::size_t done_count_ = 0;
  // Result characters on the current line since the last progress count.
  std::size_t column_ = 0;
};

}  // namespace velk
