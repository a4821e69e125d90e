#include "runner/report/result_word.h"

#include <gtest/gtest.h>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

TEST(ResultWord, EveryOutcome) {
  struct Case {
    TestOutcome outcome;
    TestDescriptor check;
    ColoredWord expected;
  };
  const Case cases[] = {
      {TestOutcome::ok(), check("c"), {"ok", TermColor::Green}},
      {TestOutcome::failure(), check("c"), {"FAILED", TermColor::Red}},
      {TestOutcome::failure_with_message("why"), check("c"), {"FAILED", TermColor::Red}},
      {TestOutcome::ignored(), check("c").ignored(), {"ignored", TermColor::Yellow}},
      {TestOutcome::ignored(), check("c").ignored("slow"), {"ignored, slow", TermColor::Yellow}},
      {TestOutcome::time_limit_exceeded(),
       check("c"),
       {"FAILED (time limit exceeded)", TermColor::Red}},
      {TestOutcome::measured({}), check("c"), {"bench", TermColor::Cyan}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(result_word(c.outcome, c.check), c.expected) << c.expected.text;
}

}  // namespace
}  // namespace velk::testing
