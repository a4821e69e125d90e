#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "runner/options/run_options.h"
#include "runner/term/term_color.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// " <{seconds}s>" with three decimals, e.g. " <0.003s>" for 2.7 ms.
std::string time_annotation(std::chrono::nanoseconds exec_time);

// Red at or above the critical duration, yellow at or above the warn duration, else no colour.
std::optional<TermColor> time_annotation_color(std::chrono::nanoseconds exec_time,
                                               const TimeLimit& limit);

}  // namespace velk
