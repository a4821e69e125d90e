#pragma once

#include <string>

#include "ci/model/run_records.h"

namespace velk::ci {

// Runner processes that failed the run with no check's result to carry it (a status other than
// their results call for, a signal or a stall after the last result): each is reported as an
// entry of its own, named "runner process N" (counted from 1, as the HTML report does).

// The console's failure sections of those processes: the fault and the runner's standard error.
std::string runner_fault_sections(const RunRecords& records);

// Their names for the console's list of failures, one indented line each.
std::string runner_fault_list(const RunRecords& records);

// Appends one JUnit test case per such process (an `error` of type `runner`, the runner's
// standard error in `system-err`) to `cases`; returns how many.
std::size_t append_runner_fault_cases(std::string& cases, const RunRecords& records);

}  // namespace velk::ci
