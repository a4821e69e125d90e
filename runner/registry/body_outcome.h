#pragma once

#include "velk/check_registry.h"

namespace velk::detail {

// What a declared body (a check, a row of a table of cases) leaves for the runner: a failure it
// returned rather than aborted with.
struct BodyOutcome {
  BodyResult result;
};

}  // namespace velk::detail
