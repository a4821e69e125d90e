#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "runner/options/run_options.h"
#include "runner/run/test_descriptor.h"
#include "runner/term/term_color.h"

namespace velk {

// The warn and critical durations that apply to a check of `kind`. Checks of kind `Other` are not
// configurable and always use 60 s and 120 s.
TimeLimit time_limit_for(CheckKind kind, const TimeLimits& limits);

// " <{seconds}s>" with three decimals, e.g. " <0.003s>" for 2.7 ms.
std::string time_annotation(std::chrono::nanoseconds exec_time);

// Red at or above the critical duration, yellow at or above the warn duration, else no colour.
std::optional<TermColor> time_annotation_color(std::chrono::nanoseconds exec_time,
                                               const TimeLimit& limit);

}  // namespace velk
