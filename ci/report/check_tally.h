#pragma once

#include <vector>

#include "ci/model/run_records.h"

namespace velk::ci {

// One check over all repetitions: the record that stands for it and how many runs failed.
struct CheckTally {
  const CheckRecord* shown = nullptr;  // the first run that did not pass, else the last run
  unsigned runs = 0;
  unsigned failed_runs = 0;
};

// One tally per check, in listing order.
std::vector<CheckTally> tally_checks(const RunRecords& records);

}  // namespace velk::ci
