/*
 * Checks the text that VELK_CONTEXT scopes add to failure output, both as lines appended to a
 * string and as lines formatted into a fixed buffer for crash reports. The helpers read whatever
 * contexts are open at the moment of the call, so each test depends on its scopes having closed
 * before the next one starts.
 */
#include "velk/failure_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runner/assertions/tests/expectation_probe.h"
#include "runner/faults/abort.h"
#include "runner/faults/context_lines.h"
#include "velk/expectations.h"

namespace velk {
namespace {

using testing::probe_check;

std::string context_lines() {
  std::string lines;
  append_context_lines(lines);
  return lines;
}

std::string crash_context_lines() {
  char out[256];
  // The formatter's result is the length of the text in `out`, so no terminator is needed.
  return std::string(out, format_crash_context_lines(out, sizeof out));
}

TEST(FailureContext, LinesComeOutermostFirstWithTheValuesAsTheyAreNow) {
  EXPECT_EQ(context_lines(), "");
  int row = 1;
  const std::string name = "a\n";
  {
    VELK_CONTEXT("table", name);
    {
      VELK_CONTEXT("row", row);
      // Changed after the context was opened: the expected "row 2" proves that the value is read
      // when the lines are made.
      row = 2;
      EXPECT_EQ(context_lines(), "  context: table \"a\\n\"\n  context: row 2\n");
    }
    EXPECT_EQ(context_lines(), "  context: table \"a\\n\"\n");
  }
  EXPECT_EQ(context_lines(), "");
}

TEST(FailureContext, ACrashReportShowsLiteralsIntegersAndBooleansOnly) {
  // Written as a subtraction because 9223372036854775808 does not fit in a long long literal.
  const long long big = -9223372036854775807LL - 1;
  const std::uint64_t huge = 18446744073709551615ULL;
  const bool flag = true;
  const double ratio = 0.5;
  VELK_CONTEXT("at", big, huge, flag, ratio);
  EXPECT_EQ(crash_context_lines(),
            "  context: at -9223372036854775808 18446744073709551615 true "
            "<double: not shown in a crash report>\n");
}

TEST(FailureContext, FaultReportsShowTheLinesAfterTheMessage) {
  const testing::Probed probed = probe_check([] {
    const int row = 7;
    VELK_CONTEXT("row", row);
    expect_eq(row, 8);
    // Swallowing the Abort lets the probed function go on to its end, so one output holds both
    // reports.
    try {
      abort("stopped");
    } catch (const Abort&) {
    }
  });
  EXPECT_NE(probed.output.find(
                "expectation `left == right` failed\n  left: 7\n right: 8\n  context: row 7\n"),
            std::string::npos)
      << probed.output;
  EXPECT_NE(probed.output.find(":\nstopped\n  context: row 7\n"), std::string::npos)
      << probed.output;
}

}  // namespace
}  // namespace velk
