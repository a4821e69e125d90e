#include "runner/report/check_line_head.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

TEST(CheckLineHead, ModeAndFill) {
  struct Case {
    TestDescriptor check;
    std::size_t name_width;
    std::string expected;
  };
  const Case cases[] = {
      {check("a::b"), 0, "test a::b ... "},
      {check("a::b"), 10, "test a::b ... "},  // only right-filled names are padded
      {check("a::b").should_panic(), 0, "test a::b - should panic ... "},
      {check("a::b").should_panic("overflow"), 0, "test a::b - should panic ... "},
      {check("a::b").should_panic().ignored(), 0, "test a::b ... "},
      {check("a::b").should_panic().ignored("slow"), 0, "test a::b ... "},
      {check("a::b").compile_fail(), 0, "test a::b - compile fail ... "},
      {check("a::b").compile_only(), 0, "test a::b - compile ... "},
      {check("a::b").compile_fail().compile_only(), 0, "test a::b - compile fail ... "},
      {check("a::b").should_panic().compile_fail(), 0, "test a::b - should panic ... "},
      {check("a::b").right_filled(), 7, "test a::b    ... "},
      {check("a::b").right_filled(), 4, "test a::b ... "},
      {check("a::bcdef").right_filled(), 4, "test a::bcdef ... "},
      {check("a::b").right_filled().should_panic(), 6, "test a::b   - should panic ... "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_line_head(c.check, c.name_width), c.expected) << c.check.name;
  }
}

TEST(CheckLineHead, StillRunningLineHasNoFill) {
  EXPECT_EQ(still_running_line(check("slow::one").right_filled(), 60s),
            "test slow::one has been running for over 60 seconds\n");
}

}  // namespace
}  // namespace velk::testing
