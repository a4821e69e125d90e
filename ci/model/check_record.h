#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "ci/model/check_outcome.h"
#include "ci/model/sparse_text.h"

namespace velk::ci {

using Clock = std::chrono::steady_clock;

// One finished check of one repetition, as the supervisor saw it. This is what every report is
// written from: the console summary, the JUnit document, the HTML report and the trace.
struct CheckRecord {
  // The name and the source file view the listing's texts, which the run keeps once for all its
  // records (a name the listing lacks gets no record: it is the runner's fault).
  std::string_view name;
  CheckOutcome outcome = CheckOutcome::NotRun;
  // When the runner's started and result events arrived (the kill, for a timeout). A check that
  // never started has both at the moment its fate was decided.
  Clock::time_point started;
  Clock::time_point finished;
  // The failure or ignore message; for a crash, "crashed with signal SIGSEGV (invalid memory
  // reference)" or the like; for a timeout, "timed out after 1s".
  SparseText message;
  // The message was read from the fault report in `output`, which shows it already.
  bool message_in_output = false;
  SparseText output;        // the check's captured output (raw bytes)
  SparseText crash_report;  // for a crash: the runner's standard error
  // What the runner wrote to its standard error for this check: its fault reports, when checks
  // print straight to the terminal (--no-capture).
  SparseText error_output;
  std::size_t index = 0;  // position in the shard's listing
  std::string_view file;  // from the listing
  unsigned long long line = 0;
  unsigned repetition = 0;  // 0-based, for --repeat
  unsigned process = 0;     // which runner process ran it, counted from 0 over the whole run
  unsigned slot = 0;        // which of that process's concurrently running checks it was

  Clock::duration duration() const { return finished - started; }
};

// "[2/3] " for the second of three repetitions, ahead of the check's name wherever a report names
// one run of a check; nothing when the run does not repeat.
std::string repetition_label(const CheckRecord& record, unsigned repetitions);

}  // namespace velk::ci
