/*
 * Checks the word and color that stand for an outcome, going through a table with one check for
 * all rows. Both outcome and descriptor are passed in, because the reason for ignoring a check is
 * held by the descriptor.
 */
#include "runner/report/result_word.h"

#include <velk/velk.h>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

struct WordCase {
  const char* name;
  TestOutcome outcome;
  TestDescriptor check;
  ColoredWord expected;
};

// A failure's own message "why" stays out of the word, while the ignore message "slow" becomes
// part of it. A measurement yields just its label, without figures.
const WordCase kWordCases[] = {
    {"ok", TestOutcome::ok(), check("c"), {"ok", TermColor::Green}},
    {"failure", TestOutcome::failure(), check("c"), {"FAILED", TermColor::Red}},
    {"failure_with_message",
     TestOutcome::failure_with_message("why"),
     check("c"),
     {"FAILED", TermColor::Red}},
    {"ignored", TestOutcome::ignored(), check("c").ignored(), {"ignored", TermColor::Yellow}},
    {"ignored_with_message",
     TestOutcome::ignored(),
     check("c").ignored("slow"),
     {"ignored, slow", TermColor::Yellow}},
    {"time_limit_exceeded",
     TestOutcome::time_limit_exceeded(),
     check("c"),
     {"FAILED (time limit exceeded)", TermColor::Red}},
    {"bench", TestOutcome::measured({}), check("c"), {"bench", TermColor::Cyan}},
};

VELK_CHECK_CASES("report::result_word::every_outcome", kWordCases,
                 [](const WordCase& c) { expect_eq(result_word(c.outcome, c.check), c.expected); });

}  // namespace
}  // namespace velk::testing
