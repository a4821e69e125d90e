/*
 * Covers the annotation's text and its colour choice, with times exactly on each limit and one
 * nanosecond below it.
 */
#include "runner/report/time_annotation.h"

#include <velk/velk.h>

#include <chrono>
#include <optional>

namespace velk {
namespace {

using namespace std::chrono_literals;

VELK_CHECK("report::time_annotation::three_decimals") {
  expect_eq(time_annotation(2700us), " <0.003s>");
  expect_eq(time_annotation(0ns), " <0.000s>");
  // Trailing zeros stay, and a time above one minute is still given in seconds.
  expect_eq(time_annotation(61250ms), " <61.250s>");
}

struct LevelCase {
  const char* name;
  std::chrono::nanoseconds time;
  std::optional<TermColor> expected;
};

// Reaching a limit is enough to count: 50 ms is already yellow and 100 ms already red, while one
// nanosecond less stays at the level below.
const LevelCase kLevelCases[] = {
    {"zero", 0ns, std::nullopt},
    {"just_below_warning", 50ms - 1ns, std::nullopt},
    {"at_warning", 50ms, TermColor::Yellow},
    {"just_below_error", 100ms - 1ns, TermColor::Yellow},
    {"at_error", 100ms, TermColor::Red},
    {"far_past_error", 5s, TermColor::Red},
};

VELK_CHECK_CASES("report::time_annotation::colour_by_level", kLevelCases, [](const LevelCase& c) {
  const TimeLimit limit{50ms, 100ms};
  expect_eq(time_annotation_color(c.time, limit), c.expected);
});

}  // namespace
}  // namespace velk
