/*
 * Formats a run time as bracketed seconds and picks its colour from two limits.
 */
#include "runner/report/time_annotation.h"

#include "runner/report/time_text.h"

namespace velk {

std::string time_annotation(std::chrono::nanoseconds exec_time) {
  return " <" + fixed_seconds(exec_time, 3) + "s>";
}

std::optional<TermColor> time_annotation_color(std::chrono::nanoseconds exec_time,
                                               const TimeLimit& limit) {
  // Tested first because a critical time normally passes the warn test too.
  if (exec_time >= limit.critical) return TermColor::Red;
  if (exec_time >= limit.warn) return TermColor::Yellow;
  return std::nullopt;
}

}  // namespace velk
