#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk {

// A thread that a check started, and that failed after the check's result had been reported: the
// check can no longer fail with it, so the run does.
struct LateFault {
  std::string_view check;  // the check that started the thread; names live as long as the process
  std::string message;     // the abort's text
  // With capture on, what the check's threads printed after its result was taken, the fault
  // report included; empty otherwise (the report went to standard error as it was written).
  std::string output;
};

// Called on the failing thread. Writes the output and the error line to standard error at once,
// so that the failure shows however the process then ends, and keeps the fault for the run's
// summary (take_late_faults). Once the process's status has been decided (close_late_faults), the
// failure can change nothing else: the process ends here with status 101.
void report_late_fault(LateFault fault);

// The late faults reported since the last call, in arrival order.
std::vector<LateFault> take_late_faults();

// Decides the process's status for good: `status`, or 101 when any late fault was reported since
// the process started. Every late fault from now on ends the process itself.
int close_late_faults(int status);

// "error: a thread started by {check} failed after the check's result was reported: {message}\n"
std::string late_fault_line(std::string_view check, std::string_view message);

}  // namespace velk
