/*
 * Turns the events of a listing or a run into console text. A result line is made of a head, a
 * coloured word, a summary for benchmarks and perhaps a time. The multithreaded setting decides
 * whether check_started or check_finished writes the head; the two test it in opposite ways, and
 * changing one alone would lose the head or print it twice. At the end, the sections and the
 * summary are drawn from the counters.
 */
#include "runner/report/pretty_report_writer.h"

#include "runner/report/bench_summary.h"
#include "runner/report/check_line_head.h"
#include "runner/report/listing_text.h"
#include "runner/report/output_section.h"
#include "runner/report/result_word.h"
#include "runner/report/run_header.h"
#include "runner/report/run_summary.h"
#include "runner/report/time_annotation.h"
#include "runner/run/time_limit_for.h"

namespace velk {

PrettyReportWriter::PrettyReportWriter(ConsoleOutput& out, ConsoleSettings settings)
    : out_(&out), settings_(std::move(settings)) {}

void PrettyReportWriter::listing_started() {}

void PrettyReportWriter::check_listed(const TestDescriptor& check, std::string_view kind_word) {
  listed_line_.clear();
  append_listed_line(listed_line_, check, kind_word);
  out_->write_text(listed_line_);
}

void PrettyReportWriter::listing_finished(const ListingCounts& counts) {
  out_->write_text(listing_totals(counts));
}

void PrettyReportWriter::run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  out_->write_text(run_header(count, shuffle_seed));
}

void PrettyReportWriter::check_started(const TestDescriptor& check) {
  // With several checks in flight, results arrive in any order: the head waits for its result so
  // that the two always share a line.
  if (!settings_.multithreaded) out_->write_text(check_line_head(check, settings_.name_width));
}

void PrettyReportWriter::check_still_running(const TestDescriptor& check) {
  out_->write_text(still_running_line(check, settings_.still_running_after));
}

void PrettyReportWriter::check_finished(const CheckResult& result, const RunCounters&) {
  // Nothing else is written between the pieces of a result, so they go out together; the head
  // of a check run alone has gone out when it started, to be seen while the check runs.
  ConsoleOutput::HeldLine line(*out_);
  if (settings_.multithreaded) {
    out_->write_text(check_line_head(result.descriptor, settings_.name_width));
  }
  const ColoredWord word = result_word(result.outcome, result.descriptor);
  out_->write_colored(word.text, word.color, settings_.use_color);
  if (result.outcome.kind == TestOutcome::Kind::Bench) {
    out_->write_text(": " + format_bench_summary(result.outcome.bench));
  }
  write_time_annotation(result);
  out_->write_text("\n");
  // Comes after the line feed, so that the end of the line goes out with the rest of it.
  line.write();
}

void PrettyReportWriter::write_time_annotation(const CheckResult& result) {
  // Without time limits in the settings no time is shown, even when one was measured.
  if (!settings_.time_limits || !result.exec_time) return;
  const std::string text = time_annotation(*result.exec_time);
  const TimeLimit limit = time_limit_for(*settings_.time_limits, result.descriptor.kind);
  // The limit only picks the colour: the time is written either way, plain when there is no colour
  // for it.
  if (const auto color = time_annotation_color(*result.exec_time, limit)) {
    out_->write_colored(text, *color, settings_.use_color);
  } else {
    out_->write_text(text);
  }
}

void PrettyReportWriter::write_section(std::string_view title,
                                       std::span<const CapturedOutput> entries) {
  write_output_section(title, entries, [this](std::string_view piece) { out_->write_text(piece); });
}

bool PrettyReportWriter::run_finished(const RunCounters& counters) {
  // With the option on, this section is written even when no entry is in it, and then consists of
  // its two headings.
  if (settings_.show_output) write_section("successes", counters.successes);
  if (counters.failed != 0) {
    // Each list is tested on its own, because an empty one would still print its heading twice.
    if (!counters.failures.empty()) write_section("failures", counters.failures);
    if (!counters.time_failures.empty()) {
      write_section("failures (time limit exceeded)", counters.time_failures);
    }
  }
  write_run_summary(*out_, counters, settings_.use_color);
  // The summary picks its verdict word by the same call, so the printed verdict and the returned
  // value agree.
  return counters.run_passed();
}

}  // namespace velk
