#pragma once

#include "runner/run/report_writer.h"
#include "runner/support/output_stream.h"

namespace velk {

// The JSON event stream: one JSON object per line and one line per writer call, each line handed
// to `out` in a single write, except a result line carrying more than a mebibyte of captured
// output, which goes out in blocks of that size as it is built (JsonLine::stream_to). Keeps no
// state between events.
class JsonReportWriter final : public ReportWriter {
 public:
  // `show_output`: whether passing checks show their captured output too.
  JsonReportWriter(OutputStream& out, bool show_output) : out_(out), show_output_(show_output) {}

  void listing_started() override;
  void check_listed(const TestDescriptor& check, std::string_view kind_word) override;
  void listing_finished(const ListingCounts& counts) override;

  void run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void check_started(const TestDescriptor& check) override;
  void check_still_running(const TestDescriptor& check) override;
  void check_finished(const CheckResult& result, const RunCounters& counters) override;
  bool run_finished(const RunCounters& counters) override;

 private:
  void write_line(const std::string& line);

  OutputStream& out_;
  bool show_output_;
};

}  // namespace velk
