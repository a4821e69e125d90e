/*
 * Compares the listing's text with exact strings: the line for one check, both returned and
 * appended to text already there, and the closing totals.
 */
#include "runner/report/listing_text.h"

#include <velk/velk.h>

#include <string>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

VELK_CHECK("report::listing_text::listed_line") {
  expect_eq(listed_line(check("a::b").right_filled(), "benchmark"), "a::b: benchmark\n");
  std::string text = "x: test\n";
  append_listed_line(text, check("a::b").right_filled(), "benchmark");
  expect_eq(text, "x: test\na::b: benchmark\n");
}

struct TotalsCase {
  const char* name;
  ListingCounts counts;
  std::string expected;
};

// A blank line parts the totals from the lines above, so it is absent when nothing was listed. The
// third count leaves the text as it is: {2, 3, 2} gives 2 tests and 3 benchmarks.
const TotalsCase kTotalsCases[] = {
    {"nothing", {0, 0, 0}, "0 tests, 0 benchmarks\n"},
    {"one_test", {1, 0, 0}, "\n1 test, 0 benchmarks\n"},
    {"one_benchmark", {0, 1, 0}, "\n0 tests, 1 benchmark\n"},
    {"several_with_ignored", {2, 3, 2}, "\n2 tests, 3 benchmarks\n"},
};

VELK_CHECK_CASES("report::listing_text::totals", kTotalsCases,
                 [](const TotalsCase& c) { expect_eq(listing_totals(c.counts), c.expected); });

}  // namespace
}  // namespace velk::testing
