#pragma once

#include "velk/detail/source_location.h"
#include "velk/detail/text_ref.h"

namespace velk {

// Ends the calling check (or, on the main thread, the process via the entry) with `message`:
// writes the runtime fault report for `location`, then throws velk::Abort (abort.h). When the
// abort cannot be caught (another exception is unwinding), it ends the process with the abort
// signal instead.
[[noreturn]] void abort(TextRef message, SourceLocation location = SourceLocation::current());

}  // namespace velk
