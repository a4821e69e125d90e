#pragma once

#include <string>

#include "ci/supervise/runner_session.h"

namespace velk::ci {

// What a runner process's end says about the run when no check is to blame. A runner ends with
// status 0 when every check it ran passed and 101 when one failed; anything else (another
// status, a signal, a status its results do not call for, silence after its last result) fails
// the run, since what went wrong may hide a failure no result shows: a leak, a crash in a static
// destructor, a late abort on a check's thread.
//
// The fault of a process that gave the suite's closing line and ended with 0 or 101: empty
// when the status agrees with the results it reported.
std::string status_fault(const SessionEnd& end);

// The fault of a process that ended otherwise (Died) or was killed for its silence (Stalled)
// after giving results, with no check running to blame; `checks_left`: some of its checks were
// never reported and run again.
std::string end_fault(const SessionEnd& end, bool checks_left, const std::string& timeout_text);

}  // namespace velk::ci
