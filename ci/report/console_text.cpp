/*
 * Renders the console's report on a run: a header, a line per check, a line when a runner is
 * restarted, and the closing footer. The one-line texts are built and returned as strings, while
 * write_run_footer passes its text to a sink in pieces, in the order it is to be read. The footer
 * goes over the records once to count outcomes and gather the names that failed, then again for
 * each group of sections it prints. The file keeps no state between calls, so each text depends
 * only on its arguments.
 */
#include "ci/report/console_text.h"

#include <array>
#include <cctype>
#include <cstdio>

#include "ci/report/check_tally.h"
#include "ci/report/runner_faults.h"
#include "text/utf8.h"

namespace velk::ci {
namespace {

// The word a check's line ends with: "ok" for a check that passed or was measured, and the
// outcome's word in capitals for one that did not pass, so that it stands out in a long log.
std::string verdict(CheckOutcome outcome) {
  // Ignored also counts as passing, so it has to be picked out first; after the next test it would
  // read "ok".
  if (outcome == CheckOutcome::Ignored) return "ignored";
  if (counts_as_passing(outcome)) return "ok";
  std::string word(outcome_word(outcome));
  // The cast matters because toupper is undefined for a negative char. "timed out" becomes "TIMED
  // OUT", the space staying as it is.
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return word;
}

// Any count but 1 takes the "s", so 0 gives "0 checks". Only words with a regular plural fit.
std::string plural(std::size_t count, std::string_view word) {
  return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

// A check's section: its output, the note that says how it ended, and for a crash the
// runner's own report. Outputs go to `sink` in pieces, never copied whole.
void write_section(const CheckRecord& record, unsigned repetitions, const TextSink& sink) {
  sink("---- " + repetition_label(record, repetitions) + std::string(record.name) + " ----\n");
  utf8_lossy_pieces(record.output, sink);
  // Output that stops mid-line, such as "partial", gets a newline so that what follows starts on
  // its own line. Empty output gets none, which would show as a blank line.
  if (!record.output.empty() && !record.output.ends_with('\n')) sink("\n");
  utf8_lossy_pieces(record.error_output, sink);
  if (!record.error_output.empty() && !record.error_output.ends_with('\n')) sink("\n");
  // The note is left out when the record marks its message as already in the output, and for a
  // passing check shown under show_output.
  if (!record.message.empty() && !record.message_in_output && !counts_as_passing(record.outcome)) {
    sink("note: " + record.message.str() + "\n");
  }
  if (!record.crash_report.empty()) {
    sink("runner's standard error:\n");
    utf8_lossy_pieces(record.crash_report, sink);
    if (!record.crash_report.ends_with('\n')) sink("\n");
  }
  sink("\n");
}

}  // namespace

std::string run_header(std::size_t checks, const std::string& suite, Shard shard,
                       unsigned repetitions) {
  std::string text = "\nrunning " + plural(checks, "check") + " of " + suite;
  std::string details;
  // A total of 1 means the run is not sharded, and the header then says nothing of shards.
  if (shard.total > 1) {
    // Counted from 0 as --shard and the sharding variables count, and from 1 as Bazel's own
    // report says it ("shard 1 of 3").
    details = "shard " + std::to_string(shard.index) + "/" + std::to_string(shard.total) +
              ", i.e. " + std::to_string(shard.index + 1) + " of " + std::to_string(shard.total);
  }
  if (repetitions > 1) {
    // The comma is needed only after a shard: shard index 2 of 4 with 3 repetitions gives "(shard
    // 2/4, i.e. 3 of 4, 3 times)", repetitions alone "(3 times)".
    details += (details.empty() ? "" : ", ") + std::to_string(repetitions) + " times";
  }
  if (!details.empty()) text += " (" + details + ")";
  return text + "\n";
}

std::string check_line(const CheckRecord& record, unsigned repetitions) {
  return repetition_label(record, repetitions) + "check " + std::string(record.name) + " ... " +
         verdict(record.outcome) + "\n";
}

std::string restart_line(const std::string& reason, std::size_t rerun) {
  std::string text = "runner ended early: " + reason;
  if (rerun > 0) text += "; " + plural(rerun, "check") + " run again in a new one";
  return text + "\n";
}

void write_run_footer(const RunRecords& records, bool show_output, const TextSink& sink) {
  // Indexed by the outcome's numeric value, so kOutcomeCount must stay above the value of every
  // CheckOutcome.
  std::array<std::size_t, kOutcomeCount> counts{};
  bool successes = false;
  std::string failed_names;
  for (const CheckRecord& record : records.checks) {
    ++counts[static_cast<std::size_t>(record.outcome)];
    // An ignored check is counted for the summary but belongs to neither the successes nor the
    // failures.
    if (record.outcome == CheckOutcome::Ignored) continue;
    if (counts_as_passing(record.outcome)) {
      // Must ask the same as the loop that prints the successes, so that the heading never stands
      // without a section under it.
      successes = successes || (show_output && !record.output.empty());
    } else {
      failed_names +=
          "    " + repetition_label(record, records.repetitions) + std::string(record.name) + "\n";
    }
  }
  const std::string fault_sections = runner_fault_sections(records);
  // Runner faults join the failed names, and the verdict below rests on that list: a run whose
  // checks all passed still ends in FAILED when a runner process is at fault.
  failed_names += runner_fault_list(records);
  // Sections in the order of the records, the passing checks' first.
  if (successes) {
    sink("\nsuccesses:\n\n");
    for (const CheckRecord& record : records.checks) {
      if (record.outcome != CheckOutcome::Ignored && counts_as_passing(record.outcome) &&
          !record.output.empty()) {
        write_section(record, records.repetitions, sink);
      }
    }
  }
  if (!failed_names.empty() || !fault_sections.empty()) {
    sink("\nfailures:\n\n");
    for (const CheckRecord& record : records.checks) {
      // Ignored checks are kept out here by counts_as_passing alone, which holds for them too.
      if (!counts_as_passing(record.outcome)) write_section(record, records.repetitions, sink);
    }
    sink(fault_sections);
    sink("failures:\n");
    sink(failed_names);
  }
  // Holds the short closing parts until the end, so that they reach the sink together unless the
  // runner's standard error has to go between them.
  std::string text;
  if (records.repetitions > 1) {
    std::string flaky;
    for (const CheckTally& tally : tally_checks(records)) {
      if (tally.failed_runs == 0) continue;
      flaky += "    " + std::string(tally.shown->name) + ": " + std::to_string(tally.failed_runs) +
               " of " + std::to_string(tally.runs) + " runs\n";
    }
    if (!flaky.empty()) text += "\nfailed runs per check:\n" + flaky;
  }
  if (!records.runner_stderr.empty()) {
    // The tallies gathered so far must go out ahead of the runner's text, which is sent straight
    // to the sink. Clearing afterwards keeps them from being sent a second time.
    sink(text + "\nrunner's standard error:\n");
    text.clear();
    utf8_lossy_pieces(records.runner_stderr, sink);
    if (!records.runner_stderr.ends_with('\n')) text += '\n';
  }
  const bool passed = failed_names.empty();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f",
                std::chrono::duration<double>(records.end - records.start).count());
  using enum CheckOutcome;
  const auto count = [&](CheckOutcome outcome) {
    return counts[static_cast<std::size_t>(outcome)];
  };
  // The number is passed apart from the outcome because the "passed" column adds up two outcomes.
  // Interrupted is the one column dropped when its count is zero.
  const auto counted = [&](std::size_t number, CheckOutcome outcome) {
    return std::to_string(number) + " " + std::string(outcome_word(outcome)) + "; ";
  };
  // The line has no column for measured benchmarks: they are counted with the passed checks.
  text += "\nresult: " + std::string(passed ? "ok" : "FAILED") + ". " +
          counted(count(Passed) + count(Measured), Passed) + counted(count(Failed), Failed) +
          counted(count(Crashed), Crashed) + counted(count(TimedOut), TimedOut) +
          (count(Interrupted) == 0 ? std::string() : counted(count(Interrupted), Interrupted)) +
          counted(count(NotRun), NotRun) + counted(count(Ignored), Ignored) +
          std::to_string(records.processes.size()) +
          (records.processes.size() == 1 ? " runner process" : " runner processes") +
          "; finished in " + seconds + "s\n\n";
  sink(text);
}

std::string run_footer(const RunRecords& records, bool show_output) {
  std::string text;
  // Here the pieces are copied into one string, large outputs included; a caller that wants to
  // avoid that uses write_run_footer with a sink of its own.
  write_run_footer(records, show_output, [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace velk::ci
