#pragma once

#include <string>
#include <string_view>

#include "ci/model/run_records.h"

namespace velk::visual {

using ci::CheckOutcome;
using ci::CheckRecord;
using ci::RunRecords;

// How the HTML report and the trace see one check of a run. Times are seconds since the run
// started, read off the supervisor's own clock when the runner's start and result events arrived;
// a check that never reported its end (crash, timeout) ends when the supervisor stopped waiting
// for it. Names, messages and outputs are the runner's bytes and may be any bytes at all.

double start_seconds(const RunRecords& run, const CheckRecord& check);
double end_seconds(const RunRecords& run, const CheckRecord& check);

// The end the visuals draw and measure: never before the start.
double drawn_end(const RunRecords& run, const CheckRecord& check);

// The check's name, "[k/N] name" for run k of a run that repeats N times.
std::string shown_name(const RunRecords& run, const CheckRecord& check);

// Its captured output, then what it wrote to standard error and, for a crash, the runner's
// report, each on lines of its own.
std::string shown_output(const CheckRecord& check);

// The visuals have no colour of their own for an interrupted check: like a timed-out one, it is a
// check the supervisor stopped waiting for and killed, and it is shown as one.
CheckOutcome shown_outcome(CheckOutcome outcome);

// The word for the outcome a check is shown as.
std::string_view shown_word(CheckOutcome outcome);

}  // namespace velk::visual
