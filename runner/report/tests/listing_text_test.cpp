#include "runner/report/listing_text.h"

#include <gtest/gtest.h>

#include <string>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

TEST(ListingText, ListedLine) {
  EXPECT_EQ(listed_line(check("a::b").right_filled(), "benchmark"), "a::b: benchmark\n");
  std::string text = "x: test\n";
  append_listed_line(text, check("a::b").right_filled(), "benchmark");
  EXPECT_EQ(text, "x: test\na::b: benchmark\n");
}

TEST(ListingText, Totals) {
  struct Case {
    ListingCounts counts;
    std::string expected;
  };
  const Case cases[] = {
      {{0, 0, 0}, "0 tests, 0 benchmarks\n"},
      {{1, 0, 0}, "\n1 test, 0 benchmarks\n"},
      {{0, 1, 0}, "\n0 tests, 1 benchmark\n"},
      {{2, 3, 2}, "\n2 tests, 3 benchmarks\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(listing_totals(c.counts), c.expected);
}

}  // namespace
}  // namespace velk::testing
