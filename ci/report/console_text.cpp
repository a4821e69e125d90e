#include "ci/report/console_text.h"

#include <cstdio>

#include "ci/report/check_tally.h"
#include "ci/report/runner_faults.h"
#include "runner/support/utf8.h"

namespace velk::ci {
namespace {

std::string_view outcome_word(CheckOutcome outcome) {
  switch (outcome) {
    case CheckOutcome::Passed:
      return "ok";
    case CheckOutcome::Failed:
      return "FAILED";
    case CheckOutcome::Ignored:
      return "ignored";
    case CheckOutcome::Crashed:
      return "CRASHED";
    case CheckOutcome::TimedOut:
      return "TIMED OUT";
    case CheckOutcome::NotRun:
      return "NOT RUN";
    case CheckOutcome::Interrupted:
      return "INTERRUPTED";
  }
  return "";
}

std::string run_label(const CheckRecord& record, unsigned repetitions) {
  if (repetitions <= 1) return "";
  return "[" + std::to_string(record.repetition + 1) + "/" + std::to_string(repetitions) + "] ";
}

std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

// A check's section: its output, the note that says how it ended, and for a crash the
// runner's own report.
std::string section(const CheckRecord& record, unsigned repetitions) {
  std::string text = "---- " + run_label(record, repetitions) + record.name + " ----\n";
  text += utf8_lossy(record.output);
  if (!record.output.empty() && !record.output.ends_with('\n')) text += '\n';
  text += utf8_lossy(record.error_output);
  if (!record.error_output.empty() && !record.error_output.ends_with('\n')) text += '\n';
  if (!record.message.empty() && !record.message_in_output &&
      record.outcome != CheckOutcome::Passed) {
    text += "note: " + record.message + "\n";
  }
  if (!record.crash_report.empty()) {
    text += "runner's standard error:\n" + utf8_lossy(record.crash_report);
    if (!record.crash_report.ends_with('\n')) text += '\n';
  }
  return text + "\n";
}

}  // namespace

std::string run_header(std::size_t checks, const std::string& suite, Shard shard,
                       unsigned repetitions) {
  std::string text = "\nrunning " + plural(checks, "check") + " of " + suite;
  std::string details;
  if (shard.total > 1) {
    details = "shard " + std::to_string(shard.index) + "/" + std::to_string(shard.total);
  }
  if (repetitions > 1) {
    details += (details.empty() ? "" : ", ") + std::to_string(repetitions) + " times";
  }
  if (!details.empty()) text += " (" + details + ")";
  return text + "\n";
}

std::string check_line(const CheckRecord& record, unsigned repetitions) {
  return run_label(record, repetitions) + "check " + record.name + " ... " +
         std::string(outcome_word(record.outcome)) + "\n";
}

std::string restart_line(const std::string& reason, std::size_t rerun) {
  std::string text = "runner ended early: " + reason;
  if (rerun > 0) text += "; " + plural(rerun, "check") + " run again in a new one";
  return text + "\n";
}

std::string run_footer(const RunRecords& records, bool show_output) {
  std::string text;
  std::size_t counts[7] = {};
  std::string successes;
  std::string failures;
  std::string failed_names;
  for (const CheckRecord& record : records.checks) {
    ++counts[static_cast<int>(record.outcome)];
    if (record.outcome == CheckOutcome::Passed) {
      if (show_output && !record.output.empty()) {
        successes += section(record, records.repetitions);
      }
    } else if (record.outcome != CheckOutcome::Ignored) {
      failures += section(record, records.repetitions);
      failed_names += "    " + run_label(record, records.repetitions) + record.name + "\n";
    }
  }
  failures += runner_fault_sections(records);
  failed_names += runner_fault_list(records);
  if (!successes.empty()) text += "\nsuccesses:\n\n" + successes;
  if (!failures.empty()) text += "\nfailures:\n\n" + failures + "failures:\n" + failed_names;
  if (records.repetitions > 1) {
    std::string flaky;
    for (const CheckTally& tally : tally_checks(records)) {
      if (tally.failed_runs == 0) continue;
      flaky += "    " + tally.shown->name + ": " + std::to_string(tally.failed_runs) + " of " +
               std::to_string(tally.runs) + " runs\n";
    }
    if (!flaky.empty()) text += "\nfailed runs per check:\n" + flaky;
  }
  if (!records.runner_stderr.empty()) {
    text += "\nrunner's standard error:\n" + utf8_lossy(records.runner_stderr);
    if (!records.runner_stderr.ends_with('\n')) text += '\n';
  }
  const bool passed = failed_names.empty();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f",
                std::chrono::duration<double>(records.end - records.start).count());
  using enum CheckOutcome;
  text += "\nresult: " + std::string(passed ? "ok" : "FAILED") + ". " +
          std::to_string(counts[static_cast<int>(Passed)]) + " passed; " +
          std::to_string(counts[static_cast<int>(Failed)]) + " failed; " +
          std::to_string(counts[static_cast<int>(Crashed)]) + " crashed; " +
          std::to_string(counts[static_cast<int>(TimedOut)]) + " timed out; " +
          (counts[static_cast<int>(Interrupted)] == 0
               ? std::string()
               : std::to_string(counts[static_cast<int>(Interrupted)]) + " interrupted; ") +
          std::to_string(counts[static_cast<int>(NotRun)]) + " not run; " +
          std::to_string(counts[static_cast<int>(Ignored)]) + " ignored; " +
          std::to_string(records.processes.size()) +
          (records.processes.size() == 1 ? " runner process" : " runner processes") +
          "; finished in " + seconds + "s\n\n";
  return text;
}

}  // namespace velk::ci
