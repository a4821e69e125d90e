#include "runner/faults/late_faults.h"

#include <unistd.h>

#include <mutex>
#include <utility>

#include "protocol/exit_status.h"
#include "text/fd_write.h"

namespace velk {
namespace {

struct LateFaults {
  std::mutex mutex;
  std::vector<LateFault> pending;
  bool any = false;
  bool closed = false;
};

// Never destroyed: a thread may fail while the process exits, after static destructors have run.
LateFaults& late_faults() {
  static LateFaults* const faults = new LateFaults;
  return *faults;
}

}  // namespace

void report_late_fault(LateFault fault) {
  const std::string text = fault.output + late_fault_line(fault.check, fault.message);
  LateFaults& faults = late_faults();
  std::lock_guard lock(faults.mutex);
  // Standard error has no other use for a failure that comes this late; the status still tells.
  static_cast<void>(write_fully(2, text));
  // The lock is held to the end: the process is over, and nothing may decide another status.
  if (faults.closed) ::_exit(kFailureExitStatus);
  faults.any = true;
  faults.pending.push_back(std::move(fault));
}

std::vector<LateFault> take_late_faults() {
  LateFaults& faults = late_faults();
  std::lock_guard lock(faults.mutex);
  return std::exchange(faults.pending, {});
}

int close_late_faults(int status) {
  LateFaults& faults = late_faults();
  std::lock_guard lock(faults.mutex);
  faults.closed = true;
  return faults.any ? kFailureExitStatus : status;
}

std::string late_fault_line(std::string_view check, std::string_view message) {
  std::string line = "error: a thread started by ";
  line += check;
  line += " failed after the check's result was reported: ";
  line += message;
  line += '\n';
  return line;
}

}  // namespace velk
