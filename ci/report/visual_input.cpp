/*
 * Converts a run's records into the input that the HTML report and the trace are drawn from. One
 * pass over the checks builds their entries and finds the highest slot in use; the summary comes
 * after it because its thread count needs that result.
 */
#include "ci/report/visual_input.h"

#include <algorithm>
#include <chrono>

namespace velk::ci {
namespace {

visual::CheckOutcome visual_outcome(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::Passed:
      return visual::CheckOutcome::Passed;
    case CheckOutcome::Failed:
      return visual::CheckOutcome::Failed;
    case CheckOutcome::Ignored:
      return visual::CheckOutcome::Ignored;
    case CheckOutcome::Crashed:
      return visual::CheckOutcome::Crashed;
    case CheckOutcome::TimedOut:
      return visual::CheckOutcome::TimedOut;
    case CheckOutcome::NotRun:
      return visual::CheckOutcome::NotRun;
    case CheckOutcome::Interrupted:  // the supervisor stopped waiting for it, as for a timeout
      return visual::CheckOutcome::TimedOut;
  }
  // Reached only by a value that is no enumerator. With no default label in the switch, compilers
  // can warn when a new outcome is not handled.
  return visual::CheckOutcome::NotRun;
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

visual::TimelineInput timeline_input(const RunRecords& records, const VisualFacts& facts) {
  visual::TimelineInput input;
  unsigned slots = 0;
  input.checks.reserve(records.checks.size());
  for (const CheckRecord& record : records.checks) {
    visual::TimelineCheck check;
    // With three repetitions, repetition 0 of "a::b" becomes "[1/3] a::b".
    if (records.repetitions > 1) {
      check.name = "[" + std::to_string(record.repetition + 1) + "/" +
                   std::to_string(records.repetitions) + "] ";
    }
    check.name += record.name;
    check.outcome = visual_outcome(record.outcome);
    check.start_seconds = seconds_between(records.start, record.started);
    check.end_seconds = seconds_between(records.start, record.finished);
    check.message = record.message;
    check.output = record.output;
    // Error output comes before the crash report, and empty parts add nothing, not even a newline.
    for (const std::string* more : {&record.error_output, &record.crash_report}) {
      if (more->empty()) continue;
      if (!check.output.empty() && !check.output.ends_with('\n')) check.output += '\n';
      check.output += *more;
    }
    // Checks that never ran held no slot; counting them would show one thread for a run in which
    // nothing ran.
    if (check.outcome != visual::CheckOutcome::NotRun &&
        check.outcome != visual::CheckOutcome::Ignored) {
      slots = std::max(slots, record.slot + 1);
    }
    input.checks.push_back(std::move(check));
  }

  visual::RunSummary& summary = input.summary;
  summary.wall_seconds = seconds_between(records.start, records.end);
  summary.threads = slots;
  // A total of one means the run was not split, so the shard stays empty.
  if (facts.shard.total > 1)
    summary.shard = visual::ShardPosition{facts.shard.index, facts.shard.total};
  summary.seed = facts.shuffle_seed;
  for (const ProcessRecord& process : records.processes) {
    // The exact text "finished" marks a normal end; any other wording is listed as an incident.
    if (process.end == "finished") continue;
    summary.incidents.push_back(
        "runner process " + std::to_string(process.index + 1) + " of " +
        std::to_string(records.processes.size()) + " (" + std::to_string(process.checks_asked) +
        (process.checks_asked == 1 ? " check" : " checks") + " asked) " + process.end);
  }
  for (const RunnerFault& fault : records.runner_faults) {
    // Process numbers count from zero in the records and from one in the text.
    summary.incidents.push_back("runner process " + std::to_string(fault.process + 1) + ": " +
                                fault.message);
  }
  if (!records.stopped.empty()) summary.incidents.push_back("run stopped: " + records.stopped);
  return input;
}

}  // namespace velk::ci
