/*
 * Composes the failure text of a misplaced skip, ending with its reason.
 */
#include "runner/faults/skip_request.h"

namespace velk {

std::string misplaced_skip_text(const SkipRequest& skip) {
  return "velk::skip was called outside the check's own thread, which alone can skip the check: " +
         skip.reason();
}

}  // namespace velk
