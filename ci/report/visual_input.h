#pragma once

#include <cstdint>
#include <optional>

#include "ci/report/check_record.h"
#include "ci/supervise/shard_selection.h"
#include "ci/visual/timeline_input.h"

namespace velk::ci {

// What the HTML report and the trace show that the records do not hold.
struct VisualFacts {
  Shard shard;
  std::optional<std::uint64_t> shuffle_seed;
};

// The records as the visual writers read them: times in seconds since the run started, each
// repetition's checks named "[k/N] name" when there are several, a crash report after the
// check's output, the number of slots seen as the threads, and every runner process that did
// not finish as an incident.
visual::TimelineInput timeline_input(const RunRecords& records, const VisualFacts& facts);

}  // namespace velk::ci
