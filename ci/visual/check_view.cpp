/*
 * Derives what the visuals show of a check from its record, which stays unchanged. Times are clock
 * differences from the run's start, turned into fractional seconds by one helper; names, output
 * and outcomes are reshaped for display only.
 */
#include "ci/visual/check_view.h"

#include <algorithm>
#include <chrono>

namespace velk::visual {
namespace {

double seconds_between(ci::Clock::time_point from, ci::Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

double start_seconds(const RunRecords& run, const CheckRecord& check) {
  return seconds_between(run.start, check.started);
}

double end_seconds(const RunRecords& run, const CheckRecord& check) {
  return seconds_between(run.start, check.finished);
}

// A check recorded from 2.0 s to 1.5 s ends at 2.0, so its length is zero and not negative.
double drawn_end(const RunRecords& run, const CheckRecord& check) {
  return std::max(start_seconds(run, check), end_seconds(run, check));
}

std::string shown_name(const RunRecords& run, const CheckRecord& check) {
  return repetition_label(check, run.repetitions).append(check.name);
}

std::string shown_output(const CheckRecord& check) {
  std::string output = check.output.str();
  for (const ci::SparseText* more : {&check.error_output, &check.crash_report}) {
    if (more->empty()) continue;
    // "out" and "err" become two lines, while an empty output gets no blank line before the error
    // text.
    if (!output.empty() && !output.ends_with('\n')) output += '\n';
    output += more->str();
  }
  return output;
}

CheckOutcome shown_outcome(CheckOutcome outcome) {
  return outcome == CheckOutcome::Interrupted ? CheckOutcome::TimedOut : outcome;
}

std::string_view shown_word(CheckOutcome outcome) {
  return ci::outcome_word(shown_outcome(outcome));
}

}  // namespace velk::visual
