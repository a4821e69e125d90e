#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runner/report/console_output.h"
#include "runner/report/console_settings.h"
#include "runner/run/report_writer.h"

namespace velk {

// The detailed console report: one "test {name} ... {result}" line per check, the captured output
// of failed checks at the end, and the summary line. Also lists checks with a count line.
// The line head of a check run alone goes out when it starts, so that it stays visible while the
// check runs; the rest of a result line goes out in one write when the result is known.
class PrettyReportWriter final : public ReportWriter {
 public:
  PrettyReportWriter(ConsoleOutput& out, ConsoleSettings settings);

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
  void write_time_annotation(const CheckResult& result);
  // Writes an end-of-run section piece by piece, captured output straight from the counters.
  void write_section(std::string_view title, std::span<const CapturedOutput> entries);

  ConsoleOutput* out_;
  ConsoleSettings settings_;
  std::string listed_line_;  // the line being listed, its storage reused for the next
};

}  // namespace velk
