#include "runner/report/time_annotation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace velk {
namespace {

using namespace std::chrono_literals;

TEST(TimeAnnotation, ThreeDecimals) {
  EXPECT_EQ(time_annotation(2700us), " <0.003s>");
  EXPECT_EQ(time_annotation(0ns), " <0.000s>");
  EXPECT_EQ(time_annotation(61250ms), " <61.250s>");
}

TEST(TimeAnnotation, ColourByLevel) {
  const TimeLimit limit{50ms, 100ms};
  struct Case {
    std::chrono::nanoseconds time;
    std::optional<TermColor> expected;
  };
  const Case cases[] = {
      {0ns, std::nullopt},       {50ms - 1ns, std::nullopt},
      {50ms, TermColor::Yellow}, {100ms - 1ns, TermColor::Yellow},
      {100ms, TermColor::Red},   {5s, TermColor::Red},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(time_annotation_color(c.time, limit), c.expected) << c.time.count();
  }
}

}  // namespace
}  // namespace velk
