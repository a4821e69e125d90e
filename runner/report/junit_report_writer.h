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
// A large run reports every check, so each case is kept compactly: its name pieces in one shared
// text, its outcome, its time, and a failure message when it has one. Captured output can be
// large, and the runner keeps the output that a report shows already: after `check_finished` it
// moves a failure's output into `failures` (a failure message appended) and, with the show-output
// option, a pass's into `successes`, in arrival order and with the result's id. So a case keeps
// only the length of the output it will write, and `run_finished` finds the output again in the
// counters it is given, by id, as the prefix of that length.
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
  static constexpr std::uint32_t kNoExtra = UINT32_MAX;

  // A reported result, as much of it as its test case shows.
  struct KeptCase {
    std::size_t id = 0;
    std::size_t class_end = 0;    // in `names_`: the class name, then the test name
    std::size_t name_end = 0;     // the class name starts where the previous case's name ends
    std::size_t output_size = 0;  // of the output the case writes, 0 when it writes none
    std::int64_t nanoseconds = 0;
    std::uint32_t extra = kNoExtra;  // in `extras_`: the message, or a benchmark's time
    TestOutcome::Kind kind = TestOutcome::Kind::Ok;
  };

  // The output of `kept`, from the entry of `list` at `next`, which it moves past that entry.
  static std::string_view kept_output(const KeptCase& kept, const std::vector<CapturedOutput>& list,
                                      std::size_t& next);
  void write_test_case(const KeptCase& kept, std::size_t name_start, std::string_view output);
  void write_captured_output(std::string_view output);

  OutputStream& out_;
  bool show_output_;
  std::vector<KeptCase> cases_;
  std::string names_;
  std::vector<std::string> extras_;
};

}  // namespace velk
