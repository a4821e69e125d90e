#pragma once

#include <string>

#include "ci/visual/check_view.h"

namespace velk::visual {

// The timeline in the Trace Event JSON format that trace viewers load: an object whose
// "traceEvents" hold a thread_name metadata event per lane ("slot 1", ... as thread 1, ...) and a
// complete event ("ph":"X") per check that ran, in the run's order, on the thread of its lane, with
// "ts" and "dur" in microseconds (to the nanosecond) and the outcome, and a failure's message,
// in its "args". Checks that did not run are left out, as in the HTML timeline. The run's
// summary (wall time, threads, lanes, shard and seed when known, incidents) goes to "otherData".
// Names and messages are read as UTF-8 with U+FFFD for invalid sequences, so that the document is
// always valid JSON.
std::string write_trace(const RunRecords& run);

}  // namespace velk::visual
