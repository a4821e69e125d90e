#include "runner/report/time_annotation.h"

#include "runner/report/time_text.h"

namespace velk {

TimeLimit time_limit_for(CheckKind kind, const TimeLimits& limits) {
  switch (kind) {
    case CheckKind::Unit:
      return limits.unit;
    case CheckKind::Integration:
      return limits.integration;
    case CheckKind::DocExample:
      return limits.doc_example;
    case CheckKind::Other:
      break;
  }
  return TimeLimit{std::chrono::seconds(60), std::chrono::seconds(120)};
}

std::string time_annotation(std::chrono::nanoseconds exec_time) {
  return " <" + fixed_seconds(exec_time, 3) + "s>";
}

std::optional<TermColor> time_annotation_color(std::chrono::nanoseconds exec_time,
                                               const TimeLimit& limit) {
  if (exec_time >= limit.critical) return TermColor::Red;
  if (exec_time >= limit.warn) return TermColor::Yellow;
  return std::nullopt;
}

}  // namespace velk
