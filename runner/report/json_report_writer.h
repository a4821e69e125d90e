#pragma once

#include "runner/run/report_writer.h"
#include "text/output_stream.h"

namespace velk {

// The JSON event stream: one JSON object per line and one line per writer call, each line handed
// to `out` in one write as soon as it is built, except a result line carrying more than a
// mebibyte of captured output, which goes out in blocks of that size as it is built
// (JsonLine::stream_to).
//
// For a supervisor that reads the stream in batches anyway (velk-ci), a writer that holds results
// back: a small result line waits and goes out in one write with the next line (most often the
// next check's start, which the runner writes just before that check may run) or when the runner
// is about to wait (`flush_before_wait`). A run of small checks then costs a write per check rather
// than two, every write still hands over whole lines, and a result is out before any later check
// runs or anything is waited for.
class JsonReportWriter final : public ReportWriter {
 public:
  // A result line up to this size is held back; a larger one gains nothing from sharing a write.
  static constexpr std::size_t kHeldBytes = 4096;

  // `show_output`: whether passing checks show their captured output too.
  JsonReportWriter(OutputStream& out, bool show_output, bool hold_results = false)
      : out_(out), show_output_(show_output), hold_results_(hold_results) {}
  JsonReportWriter(const JsonReportWriter&) = delete;
  JsonReportWriter& operator=(const JsonReportWriter&) = delete;
  // Writes a line still held, ignoring errors: a run that an exception ends keeps its results.
  ~JsonReportWriter() override;

  void listing_started() override;
  void check_listed(const TestDescriptor& check, std::string_view kind_word) override;
  void listing_finished(const ListingCounts& counts) override;

  void run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) override;
  void check_started(const TestDescriptor& check) override;
  void check_still_running(const TestDescriptor& check) override;
  void check_finished(const CheckResult& result, const RunCounters& counters) override;
  bool run_finished(const RunCounters& counters) override;
  void flush_before_wait() override;

 private:
  // Writes `line` after whatever is held, in one write.
  void write_line(const std::string& line);
  // Holds a small result line for the next write; writes a larger one at once.
  void hold_line(const std::string& line);

  OutputStream& out_;
  bool show_output_;
  bool hold_results_;
  std::string held_;
};

}  // namespace velk
