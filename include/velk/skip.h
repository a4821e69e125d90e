#pragma once

#include "velk/detail/source_location.h"
#include "velk/detail/text_ref.h"

namespace velk {

// Ends the calling check as ignored, with `reason` as its ignore message: for a check that finds
// at run time that it cannot be run here (a missing device, an unsupported platform). A skipped
// check is reported exactly as a check declared ignored with that message, and never counts as
// passed.
//
// Only the check's own thread can skip it. On a thread the check started, skip ends that thread
// and fails the check, as an abort there would: whether the check can run is the body's to say,
// before it hands work to other threads. A skip decides the outcome whatever the check expects
// (`.should_abort`): a skipped check has not run, so there is nothing to judge. A benchmark that
// skips is ignored, measured or run once alike.
[[noreturn]] void skip(TextRef reason, SourceLocation at = SourceLocation::current());

}  // namespace velk
