/*
 * Works out facts about a run as a whole from its records, reading only and keeping no state.
 * Indices in the records count from 0 and are raised by one for people.
 */
#include "ci/visual/run_facts.h"

#include <algorithm>
#include <chrono>

namespace velk::visual {

double wall_seconds(const RunRecords& run) {
  return std::chrono::duration<double>(run.end - run.start).count();
}

std::uint64_t threads_seen(const RunRecords& run) {
  unsigned slots = 0;
  for (const CheckRecord& check : run.checks) {
    // Slots count from 0, so a highest slot of 3 means 4 threads. The result stays 0 when no check
    // ran.
    if (ci::ran(check.outcome)) slots = std::max(slots, check.slot + 1);
  }
  return slots;
}

std::vector<std::string> incidents(const RunRecords& run) {
  std::vector<std::string> found;
  for (const ci::ProcessRecord& process : run.processes) {
    if (process.end == ci::ProcessEnd::Finished) continue;
    found.push_back("runner process " + std::to_string(process.index + 1) + " of " +
                    std::to_string(run.processes.size()) + " (" +
                    std::to_string(process.checks_asked) +
                    (process.checks_asked == 1 ? " check" : " checks") + " asked) " +
                    process_end_text(process));
  }
  // Faults follow the unfinished processes and the stop reason comes last; readers see the
  // incidents in this order.
  for (const ci::RunnerFault& fault : run.runner_faults) {
    found.push_back("runner process " + std::to_string(fault.process + 1) + ": " + fault.message);
  }
  if (!run.stopped.empty()) found.push_back("run stopped: " + run.stopped);
  return found;
}

}  // namespace velk::visual
