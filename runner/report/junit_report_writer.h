#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "runner/run/report_writer.h"
#include "runner/support/output_stream.h"

namespace velk {

// The JUnit XML document, written as one line. The suite element's counts come before the
// test cases, so the results are kept until `run_finished`, which writes everything after the
// XML declaration; each element or text piece is its own write, the final line feed too.
// Listings in this format are written by the plain listing writer, so the listing operations
// do nothing here.
//
// Captured output can be large, and the runner keeps it already: after `check_finished` it moves
// every result's output into the counters, passing checks' into `successes` and assertion
// failures' into `failures`, in arrival order (a failure message appended). So the writer keeps
// each result without its output, and `run_finished` reads the output back from the counters it
// is given, as the prefix of the length the writer saw.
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
  // A result as `check_finished` saw it, but for the output: where the counters will keep it.
  struct KeptResult {
    CheckResult result;  // `output` left empty
    std::size_t output_size = 0;
    std::size_t list_index = 0;  // in `successes` or `failures`, by outcome
  };

  std::string_view kept_output(const KeptResult& kept, const RunCounters& counters) const;
  void write_test_case(const CheckResult& result, std::string_view output);
  void write_captured_output(std::string_view output);

  OutputStream& out_;
  bool show_output_;
  std::vector<KeptResult> results_;
  std::size_t successes_seen_ = 0;
  std::size_t failures_seen_ = 0;
};

}  // namespace velk
