/*
 * Turns the run options into a place to write and a writer that writes there. The descriptor and
 * colour decisions supply what a ReportDestination is built from; the two factories then pick a
 * writer by format. Pretty and terse writers get the destination's console, JSON and JUnit writers
 * its plain stream, and the console itself sits on that same stream.
 */
#include "runner/entry/writer_choice.h"

#include <unistd.h>

#include <algorithm>

#include "protocol/supervisor_channels.h"
#include "runner/report/json_report_writer.h"
#include "runner/report/junit_report_writer.h"
#include "runner/report/pretty_report_writer.h"
#include "runner/report/terse_report_writer.h"

namespace velk {

// The initialisers depend on the members' declaration order: stream() looks at buffered_, so that
// must be settled before terminal_ and console_ use it, and console_ takes a pointer into
// terminal_.
ReportDestination::ReportDestination(const Environment& env, bool use_color, Buffering buffering,
                                     int fd)
    : out_(fd),
      buffered_(buffering == Buffering::Gathered ? std::make_optional<BufferedOutputStream>(out_)
                                                 : std::nullopt),
      terminal_(use_color ? ColorTerminal::open(env, stream()) : std::nullopt),
      console_(stream(), terminal_ ? &*terminal_ : nullptr) {}

void ReportDestination::finish() {
  if (buffered_) buffered_->drain();
}

int report_descriptor(const RunOptions& options, const Environment& env) {
  if (options.format != ReportFormat::Json) return 1;
  // Without an event channel, JSON falls back to standard output as well.
  return event_channel(env).value_or(1);
}

std::size_t bench_name_width(const RegistryView& registry) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < registry.size(); ++i) {
    if (registry.is_benchmark(i)) width = std::max(width, registry.name(i).size());
  }
  // Stays 0 when the registry has no benchmarks.
  return width;
}

bool decide_use_color(const RunOptions& options) {
  // Tested before the colour mode, so even ColorMode::Always gives no colour to a listing, JSON or
  // JUnit.
  if (options.list || options.format == ReportFormat::Json ||
      options.format == ReportFormat::Junit) {
    return false;
  }
  switch (options.color) {
    case ColorMode::Always:
      return true;
    case ColorMode::Never:
      return false;
    case ColorMode::Auto:
      break;
  }
  return !options.no_capture && isatty(1) == 1;
}

std::unique_ptr<ReportWriter> make_run_writer(const RunOptions& options,
                                              ReportDestination& destination, bool use_color,
                                              std::size_t thread_count, std::size_t name_width,
                                              bool batch_events) {
  ConsoleSettings settings;
  settings.use_color = use_color;
  settings.name_width = name_width;
  // A count of 0 or 1 is treated as single-threaded.
  settings.multithreaded = thread_count >= 2;
  settings.show_output = options.show_output;
  switch (options.format) {
    case ReportFormat::Pretty:
      settings.time_limits = options.time_limits;
      return std::make_unique<PrettyReportWriter>(destination.console(), settings);
    case ReportFormat::Terse:
      return std::make_unique<TerseReportWriter>(destination.console(), settings);
    case ReportFormat::Json:
      return std::make_unique<JsonReportWriter>(destination.stream(), options.show_output,
                                                batch_events);
    case ReportFormat::Junit:
      return std::make_unique<JunitReportWriter>(destination.stream(), options.show_output);
  }
  // Reached only by a value outside the four formats, as every case returns.
  return nullptr;
}

std::unique_ptr<ReportWriter> make_listing_writer(const RunOptions& options,
                                                  ReportDestination& destination) {
  switch (options.format) {
    case ReportFormat::Terse:
      return std::make_unique<TerseReportWriter>(destination.console(), ConsoleSettings{});
    case ReportFormat::Json:
      return std::make_unique<JsonReportWriter>(destination.stream(), options.show_output);
    case ReportFormat::Pretty:
    // JUnit has no listing form here, so it shares the pretty listing.
    case ReportFormat::Junit:
      break;
  }
  return std::make_unique<PrettyReportWriter>(destination.console(), ConsoleSettings{});
}

}  // namespace velk
