#pragma once

#include <cstddef>
#include <string>

#include "ci/visual/check_view.h"

namespace velk::visual {

// The moment `seconds` after the start of the runs below, which start at the clock's epoch.
ci::Clock::time_point at_seconds(double seconds);

// A check that ran in `slot` from `start` to `end` seconds after the run's start.
CheckRecord check_at(std::string_view name, CheckOutcome outcome, double start, double end,
                     std::string message = "", std::string output = "", unsigned slot = 0);

// A run that starts at the clock's epoch and took `wall` seconds, with `checks`.
RunRecords run_of(std::vector<CheckRecord> checks, double wall = 0);

// A run shaped like the fixture suite's on four slots: its twenty checks with the outcomes they
// get (the benchmark measured), plus a check that crashed the runner, one that timed out, and one
// with a very long name, and one the runner never reported. Outputs hold "<", "&" and invalid
// UTF-8. Shard 2 of 3, the greatest shuffle seed, and two runner processes that were killed.
RunRecords fixture_like_run();

// `count` checks "many::check_00000", ... spread over `slots` slots, each check a few tens of
// microseconds long with a short pause before the next; every 1000th fails with a message and a
// line of output.
RunRecords many_checks_run(std::size_t count, int slots);

}  // namespace velk::visual
