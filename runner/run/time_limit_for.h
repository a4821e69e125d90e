#pragma once

#include <chrono>

#include "runner/options/run_options.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// The limits that apply to a check of `kind`; checks of kind Other always get 60 s and 120 s.
TimeLimit time_limit_for(const TimeLimits& limits, CheckKind kind);

}  // namespace velk
