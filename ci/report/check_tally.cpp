#include "ci/report/check_tally.h"

#include <algorithm>
#include <map>

namespace velk::ci {

std::vector<CheckTally> tally_checks(const RunRecords& records) {
  std::map<std::size_t, CheckTally> by_index;
  for (const CheckRecord& record : records.checks) {
    CheckTally& tally = by_index[record.index];
    ++tally.runs;
    const bool passed = counts_as_passing(record.outcome);
    if (!passed) ++tally.failed_runs;
    const bool shown_failed = tally.shown != nullptr && !counts_as_passing(tally.shown->outcome);
    // Until a failed run is shown, the latest run stands for the check.
    if (!shown_failed) tally.shown = &record;
  }
  std::vector<CheckTally> tallies;
  tallies.reserve(by_index.size());
  for (auto& [index, tally] : by_index) tallies.push_back(tally);
  return tallies;
}

}  // namespace velk::ci
