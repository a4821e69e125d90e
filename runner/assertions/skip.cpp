/*
 * Leaves the calling code by throwing a SkipRequest with reason and location.
 */
#include "velk/skip.h"

#include <string>

#include "runner/faults/abort.h"
#include "runner/faults/skip_request.h"

namespace velk {

void skip(TextRef reason, SourceLocation at) {
  throw SkipRequest(std::string(reason), format_location(at));
}

}  // namespace velk
