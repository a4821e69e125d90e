#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "runner/options/run_options.h"
#include "runner/report/console_output.h"
#include "runner/run/report_writer.h"
#include "runner/term/color_terminal.h"
#include "text/environment.h"
#include "text/output_stream.h"
#include "velk/detail/registry_view.h"

namespace velk {

// Everything a report writer writes to: standard output (or velk-ci's event channel), and the
// colour terminal on top of it when colour is wanted and the terminal database has an entry for
// the environment. Made once per run or listing. Without colour the terminal would never be used,
// so its entry is not even read.
//
// A buffered destination (for a listing) gathers standard output into large blocks instead of
// writing each piece at once; its owner calls `finish` at the end, and an error that unwinds past
// it still writes out what was gathered before the error is reported.
class ReportDestination {
 public:
  enum class Buffering { PerPiece, Gathered };

  // `fd`: where the report goes, standard output unless velk-ci gave the JSON stream a channel
  // of its own (report_descriptor).
  ReportDestination(const Environment& env, bool use_color,
                    Buffering buffering = Buffering::PerPiece, int fd = 1);
  ReportDestination(const ReportDestination&) = delete;
  ReportDestination& operator=(const ReportDestination&) = delete;

  OutputStream& stream() { return buffered_ ? static_cast<OutputStream&>(*buffered_) : out_; }
  ConsoleOutput& console() { return console_; }
  // Writes out whatever is still gathered. Throws OutputError.
  void finish();

 private:
  FdOutputStream out_;
  std::optional<BufferedOutputStream> buffered_;
  std::optional<ColorTerminal> terminal_;
  ConsoleOutput console_;
};

// Where the report of a run or listing goes: the event channel velk-ci named
// (kEventChannelVariable) for a JSON stream, standard output for everything else.
int report_descriptor(const RunOptions& options, const Environment& env);

// The widest benchmark name of the whole registry, to which console reports pad bench names.
std::size_t bench_name_width(const RegistryView& registry);

// Colour on for this run: always, never, or (auto) when capture is on and fd 1 is a terminal.
// Only the console formats of a run write colour; listings and machine formats never do.
bool decide_use_color(const RunOptions& options);

// velk-ci's own: present (any value), the JSON stream of a run holds a result line back for the
// write of the next line (see JsonReportWriter), which halves the writes of a run of many small
// checks. Without it every line goes out on its own as soon as it is built.
inline constexpr std::string_view kEventBatchesVariable = "VELK_EVENT_BATCHES";

// `batch_events`: kEventBatchesVariable is set.
std::unique_ptr<ReportWriter> make_run_writer(const RunOptions& options,
                                              ReportDestination& destination, bool use_color,
                                              std::size_t thread_count, std::size_t name_width,
                                              bool batch_events = false);

std::unique_ptr<ReportWriter> make_listing_writer(const RunOptions& options,
                                                  ReportDestination& destination);

}  // namespace velk
