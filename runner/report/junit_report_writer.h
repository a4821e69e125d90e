#pragma once

#include <vector>

#include "runner/run/report_writer.h"
#include "runner/support/output_stream.h"

namespace velk {

// The JUnit XML document, written as one line. The suite element's counts come before the
// test cases, so the results are kept until `run_finished`, which writes everything after the
// XML declaration; each element or text piece is its own write, the final line feed too.
// Listings in this format are written by the plain listing writer, so the listing operations
// do nothing here.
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

 private:
  void write_test_case(const CheckResult& result);
  void write_captured_output(const std::string& output);

  OutputStream& out_;
  bool show_output_;
  std::vector<CheckResult> results_;
};

}  // namespace velk
