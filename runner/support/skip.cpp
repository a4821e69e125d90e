/*
 * Skips a check by throwing a SkipRequest that carries the reason and the formatted call position,
 * so the stack unwinds from the call.
 */
#include "runner/support/skip.h"

#include <string>

#include "runner/support/abort.h"
#include "runner/support/skip_request.h"

namespace velk {

void skip(TextRef reason, SourceLocation at) {
  throw SkipRequest(std::string(reason), format_location(at));
}

std::string misplaced_skip_text(const SkipRequest& skip) {
  return "velk::skip was called outside the check's own thread, which alone can skip the check: " +
         skip.reason();
}

}  // namespace velk
