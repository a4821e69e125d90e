#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runner/run/report_writer.h"
#include "runner/support/output_stream.h"

namespace velk {

// The JUnit XML document, written as one line. The suite element's counts come before the
// test cases, so the cases are kept until `run_finished`, which writes everything after the
// XML declaration; each element or text piece is its own write, the final line feed too.
// Listings in this format are written by the plain listing writer, so the listing operations
// do nothing here.
//
// A large run reports every check, so each case is kept in 16 bytes: a view of its name (a
// descriptor's texts live as long as the process, so the name is referred to, never copied; the
// class and test names are derived from it when the document is written), its outcome and its
// time. Whatever does not fit (a failure message, a benchmark's time, the length of the output the
// case writes, a time past 4.29 s, a name longer than 64 KiB) goes to a detail kept for that case
// alone, so that a run of passing checks keeps nothing else.
//
// Captured output can be large, and the runner keeps the output that a report shows already:
// after `check_finished` it moves a failure's output into `failures` (a failure message appended)
// and, with the show-output option, a pass's into `successes`, one entry per such result, in
// arrival order and with the result's id. So a case keeps only the length of the output it will
// write, and `run_finished` finds the output again in the counters it is given, as the prefix of
// that length of the entry with the case's id.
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
  // A reported result, as much of it as its test case shows.
  struct KeptCase {
    const char* name_data = nullptr;
    // The time in nanoseconds, or with `detailed` the index of the case's detail.
    std::uint32_t value = 0;
    std::uint16_t name_size = 0;
    // Both enumerations are signed: one bit more than their values need.
    TestOutcome::Kind outcome : 4 = TestOutcome::Kind::Ok;
    CheckKind check_kind : 3 = CheckKind::Unit;
    bool detailed : 1 = false;
  };
  static_assert(sizeof(KeptCase) == 16);

  // What a case keeps when it does not fit in KeptCase alone.
  struct CaseDetail {
    std::size_t id = 0;
    std::size_t name_size = 0;
    std::size_t output_size = 0;  // of the output the case writes
    std::int64_t nanoseconds = 0;
    std::string extra;  // the failure message, or a benchmark's time
  };

  // The output of the detail, from the entry of `list` at `next`.
  static std::string_view kept_output(const CaseDetail& detail,
                                      const std::vector<CapturedOutput>& list, std::size_t next);
  void write_test_case(const KeptCase& kept, std::string_view output);
  void write_captured_output(std::string_view output);
  void write_late_faults(const std::vector<LateFault>& faults);

  OutputStream& out_;
  bool show_output_;
  std::vector<KeptCase> cases_;
  std::vector<CaseDetail> details_;
};

}  // namespace velk
