#include "runner/report/terse_report_writer.h"

#include "runner/report/bench_summary.h"
#include "runner/report/check_line_head.h"
#include "runner/report/listing_text.h"
#include "runner/report/output_section.h"
#include "runner/report/run_header.h"
#include "runner/report/run_summary.h"
#include "runner/report/terse_text.h"

namespace velk {

TerseReportWriter::TerseReportWriter(ConsoleOutput& out, ConsoleSettings settings)
    : out_(&out), settings_(std::move(settings)) {}

void TerseReportWriter::listing_started() {}

void TerseReportWriter::check_listed(const TestDescriptor& check, std::string_view kind_word) {
  listed_line_.clear();
  append_listed_line(listed_line_, check, kind_word);
  out_->write_text(listed_line_);
}

void TerseReportWriter::listing_finished(const ListingCounts&) {}

void TerseReportWriter::run_started(std::size_t count, std::optional<std::uint64_t> shuffle_seed) {
  total_checks_ = count;
  out_->write_text(run_header(count, shuffle_seed));
}

void TerseReportWriter::check_started(const TestDescriptor& check) {
  // Only benchmarks get a line head: their "bench" result is a whole line, unlike a character.
  if (!settings_.multithreaded && check.name_fill == NameFill::RightFill) {
    write_bench_line_head(check);
  }
}

void TerseReportWriter::check_still_running(const TestDescriptor& check) {
  // Deliberately leaves the column alone: the progress count still comes after 87 characters,
  // counted across the warning.
  out_->write_text(still_running_line(check, settings_.still_running_after));
}

void TerseReportWriter::check_finished(const CheckResult& result, const RunCounters&) {
  using Kind = TestOutcome::Kind;
  switch (result.outcome.kind) {
    case Kind::Ok:
      write_result_character(".", TermColor::Green);
      break;
    case Kind::Ignored:
      write_result_character("i", TermColor::Yellow);
      break;
    case Kind::Failure:
    case Kind::FailureWithMessage:
    case Kind::TimeLimitExceeded:
      write_failure_line(result.descriptor);
      break;
    case Kind::Bench:
      if (settings_.multithreaded) write_bench_line_head(result.descriptor);
      out_->write_colored("bench", TermColor::Cyan, settings_.use_color);
      out_->write_text(": " + format_bench_summary(result.outcome.bench) + "\n");
      break;
  }
}

void TerseReportWriter::write_result_character(std::string_view character, TermColor color) {
  out_->write_colored(character, color, settings_.use_color);
  ++done_count_;
  ++column_;
  if (column_ % (kTerseLineCharacters + 1) == kTerseLineCharacters) write_progress_count();
}

void TerseReportWriter::write_failure_line(const TestDescriptor& check) {
  // A failure line starts at the beginning of a line; the count that closes the characters before
  // it does not include this check yet.
  if (column_ != 0) write_progress_count();
  ++done_count_;
  out_->write_text(failure_line_head(check));
  out_->write_colored("FAILED", TermColor::Red, settings_.use_color);
  out_->write_text("\n");
}

void TerseReportWriter::write_bench_line_head(const TestDescriptor& check) {
  // Like a failure line, a benchmark line starts at the beginning of a line: the count closes the
  // characters before it, and the next line of characters starts afresh.
  if (column_ != 0) write_progress_count();
  out_->write_text(check_line_head(check, settings_.name_width));
}

void TerseReportWriter::write_progress_count() {
  out_->write_text(progress_count(done_count_, total_checks_));
  column_ = 0;
}

void TerseReportWriter::write_section(std::string_view title,
                                      std::span<const CapturedOutput> entries) {
  write_output_section(title, entries, [this](std::string_view piece) { out_->write_text(piece); });
}

bool TerseReportWriter::run_finished(const RunCounters& counters) {
  if (settings_.show_output) write_section("successes", counters.successes);
  // Time-limit failures have no section here: their failure lines and the count say enough.
  if (counters.failed != 0) write_section("failures", counters.failures);
  write_run_summary(*out_, counters, settings_.use_color);
  if (const auto note = single_ignored_note(total_checks_, counters)) out_->write_text(*note);
  return counters.run_passed();
}

}  // namespace velk
