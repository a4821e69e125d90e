#include "protocol/fault_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velk::ci {
namespace {

const std::string kHead = "\nthread 'mod::check' (41) panicked at src/a.cpp:3:5:\n";
const std::string kHint =
    "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n";

struct Case {
  const char* label;
  std::string stderr_text;
  std::vector<std::pair<std::string, std::string>> reports;
  std::string rest;
};

TEST(SplitFaultReports, TakesEachReportWithItsThreadAndLeavesTheRest) {
  const std::string backtrace =
      "stack backtrace:\n   0: f\n             at src/a.cpp:3\n"
      "note: Some details are omitted, run with `VELK_BACKTRACE=full` for a verbose "
      "backtrace.\n";
  const std::string other = "\nthread 'b' (42) panicked at src/b.cpp:1:1:\nsecond\n";
  const Case cases[] = {
      {"nothing but printing", "via cerr\n", {}, "via cerr\n"},
      {"a report ended by its note, text around it",
       "before\n" + kHead + "boom\n" + kHint + "after\n",
       {{"mod::check", kHead + "boom\n" + kHint}},
       "before\nafter\n"},
      {"a message of several lines ended by a backtrace",
       kHead + "left: 1\n right: 2\n" + backtrace + "after\n",
       {{"mod::check", kHead + "left: 1\n right: 2\n" + backtrace}},
       "after\n"},
      {"a report without a note ends at the next report",
       kHead + "one\n" + other,
       {{"mod::check", kHead + "one\n"}, {"b", other}},
       ""},
      {"or at a blank line",
       kHead + "one\n\nlater\n",
       {{"mod::check", kHead + "one\n"}},
       "\nlater\n"},
      {"a report at the very start, without its blank line",
       "thread 'x' (7) panicked at f:1:1:\nm\n",
       {{"x", "\nthread 'x' (7) panicked at f:1:1:\nm\n"}},
       ""},
      {"a name holding the words of a head",
       "\nthread 'a' (1) panicked' (9) panicked at f:1:1:\nm\n",
       {{"a' (1) panicked", "\nthread 'a' (1) panicked' (9) panicked at f:1:1:\nm\n"}},
       ""},
      {"no id is no head",
       "thread 'a' () panicked at f:1:1:\nm\n",
       {},
       "thread 'a' () panicked at f:1:1:\nm\n"},
  };
  for (const Case& c : cases) {
    const SplitStandardError split = split_fault_reports(c.stderr_text);
    std::vector<std::pair<std::string, std::string>> reports;
    for (const FaultReport& report : split.reports)
      reports.emplace_back(report.thread, report.text);
    EXPECT_EQ(reports, c.reports) << c.label;
    EXPECT_EQ(split.rest, c.rest) << c.label;
  }
}

}  // namespace
}  // namespace velk::ci
