#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "runner/report/junit_cases.h"
#include "runner/run/report_writer.h"
#include "text/output_stream.h"

namespace velk {

// The JUnit XML document, written as one line. The suite element's counts come before the
// test cases, so the cases are kept until `run_finished`, which writes everything after the
// XML declaration; each element or text piece is its own write, the final line feed too.
// Listings in this format are written by the plain listing writer, so the listing operations
// do nothing here.
//
// The cases are kept in JunitCases, 16 bytes each; captured output is not copied: `run_finished`
// finds each case's output in the counters it is given, which keep the output that a report
// shows (every failure's, and with the show-output option every pass's), under the result's id.
class JunitReportWriter final : public ReportWriter {
 public:
  // `show_output`: whether passing checks show their captured output too.
  JunitReportWriter(OutputStream& out, bool show_output) : out_(out), show_output_(show_output) {}

  void listing_started() override {}
  void check_listed(const TestDescriptor&, std::string_view) override {}
  void listing_finished(const ListingCounts&) override {}

  void run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void check_started(const TestDescriptor&) override {}
  void check_still_running(const TestDescriptor&) override {}
  void check_finished(const CheckResult& result, const RunCounters& counters) override;
  bool run_finished(const RunCounters& counters) override;
  void flush_before_wait() override {}  // the document is written at the end

 private:
  void write_test_case(const JunitCase& shown, std::string_view output);
  void write_captured_output(std::string_view output);
  void write_late_faults(const std::vector<LateFault>& faults);

  OutputStream& out_;
  bool show_output_;
  JunitCases cases_;
};

}  // namespace velk
