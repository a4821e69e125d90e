#pragma once

#include <cstddef>

#include "ci/visual/timeline_input.h"

namespace velk::visual {

// A run shaped like the fixture suite's on four slots: its twenty checks with the outcomes they
// get (the benchmark measured), plus a check that crashed the runner, one that timed out, and one
// with a very long name, and one the runner never reported. Outputs hold "<", "&" and invalid
// UTF-8.
TimelineInput fixture_like_run();

// `count` checks "many::check_00000", ... spread over `slots` slots, each check a few tens of
// microseconds long with a short pause before the next; every 1000th fails with a message and a
// line of output.
TimelineInput many_checks_run(std::size_t count, int slots);

}  // namespace velk::visual
