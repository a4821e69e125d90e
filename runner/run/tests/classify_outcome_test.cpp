/*
 * Checks how the end of a check's body becomes its outcome. The first tests feed classify_outcome
 * a descriptor, an abort or a skip or neither, and optional time limits with a duration; they fix
 * which of these wins when several apply: an abort before a skip, a skip before the clock, and the
 * clock only over a success. The last test covers the later step, in which failed expectations may
 * turn that outcome into a failure.
 */
#include "runner/run/classify_outcome.h"

#include "velk/detail/kept_storage.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

using namespace std::chrono_literals;
using Kind = AbortExpectation::Kind;

TestDescriptor described(AbortExpectation expectation, std::string path = "src/lib.cpp") {
  TestDescriptor d;
  d.name = "m::c";
  d.source_path = detail::keep_text(path);
  d.start_line = 12;
  d.start_col = 8;
  d.should_abort = std::move(expectation);
  return d;
}

// The last field says that the abort carried text. The "not text" case sets it to false and names
// the type, `int`, in the second field instead.
AbortMessage text(std::string t) { return {std::move(t), {}, true}; }

struct Case {
  const char* what;
  TestDescriptor check;
  std::optional<AbortMessage> abort;
  TestOutcome expected;
};

TEST(ClassifyOutcome, ByExpectationAndHowTheBodyEnded) {
  // An expected message is looked for inside the abort's text: "overflow" is found and passes,
  // "zero" is not and fails with both strings quoted. An abort without text cannot contain it, so
  // that failure names the type instead.
  const Case cases[] = {
      {"pass", described({}), std::nullopt, TestOutcome::ok()},
      {"abort", described({}), text("boom"), TestOutcome::failure()},
      {"expected abort", described({Kind::Expected, {}}), text("boom"), TestOutcome::ok()},
      {"expected but passed", described({Kind::Expected, {}}), std::nullopt,
       TestOutcome::failure_with_message("test did not panic as expected at src/lib.cpp:12:8")},
      {"expected but passed, no path", described({Kind::Expected, {}}, ""), std::nullopt,
       TestOutcome::failure_with_message("test did not panic as expected")},
      {"message contained", described({Kind::ExpectedWithMessage, "overflow"}),
       text("attempt to multiply with overflow"), TestOutcome::ok()},
      {"message not contained", described({Kind::ExpectedWithMessage, "zero"}),
       text("attempt to multiply with overflow"),
       TestOutcome::failure_with_message(
           "panic did not contain expected string\n"
           "      panic message: \"attempt to multiply with overflow\"\n"
           " expected substring: \"zero\"")},
      {"not text", described({Kind::ExpectedWithMessage, "zero"}), AbortMessage{{}, "int", false},
       TestOutcome::failure_with_message("expected panic with string value,\n"
                                         " found non-string value: `int`\n"
                                         "     expected substring: \"zero\"")},
  };
  // Neither limits nor a duration are given, so time plays no part in these outcomes.
  for (const Case& c : cases) {
    EXPECT_EQ(classify_outcome(c.check, c.abort, std::nullopt, std::nullopt), c.expected) << c.what;
  }
}

TEST(ClassifyOutcome, ASkipIsIgnoredWithItsReasonUnlessSomethingAborted) {
  TimeLimits enforced;
  enforced.error_on_excess = true;
  const TestDescriptor plain = described({});
  const TestDescriptor expecting = described({Kind::ExpectedWithMessage, "boom"});
  // An hour is far over the limit, yet the skip stands: the limit is held against successes, not
  // against a check that skipped itself.
  EXPECT_EQ(classify_outcome(plain, BodyEnd{std::nullopt, "no device"}, enforced, 1h),
            TestOutcome::skipped("no device"));
  EXPECT_EQ(
      classify_outcome(expecting, BodyEnd{std::nullopt, "no device"}, std::nullopt, std::nullopt),
      TestOutcome::skipped("no device"));
  // A thread of the check aborted before the skip: the abort decides.
  EXPECT_EQ(classify_outcome(plain, BodyEnd{text("boom"), "no device"}, std::nullopt, std::nullopt),
            TestOutcome::failure());
  // The abort is judged as if there had been no skip: "boom" meets this check's expectation, so
  // the result is a pass, where the plain check above fails.
  EXPECT_EQ(
      classify_outcome(expecting, BodyEnd{text("boom"), "no device"}, std::nullopt, std::nullopt),
      TestOutcome::ok());
  EXPECT_EQ(classify_outcome(plain, BodyEnd{}, std::nullopt, std::nullopt), TestOutcome::ok());
}

// The limit is inclusive and depends on the check's kind. A Unit check, the default kind, passes
// at 99ms and exceeds at 100ms; an Other check passes at 119s and exceeds at 120s. Limits without
// `error_on_excess` change nothing, and a check that aborted keeps its own failure.
TEST(ClassifyOutcome, TimeLimitOnlyForSuccessesWhenEnforced) {
  TimeLimits enforced;
  enforced.error_on_excess = true;
  const TestDescriptor check = described({});
  EXPECT_EQ(classify_outcome(check, std::nullopt, enforced, 150ms),
            TestOutcome::time_limit_exceeded());
  EXPECT_EQ(classify_outcome(check, std::nullopt, enforced, 100ms),
            TestOutcome::time_limit_exceeded());  // at the critical duration
  EXPECT_EQ(classify_outcome(check, std::nullopt, enforced, 99ms), TestOutcome::ok());
  EXPECT_EQ(classify_outcome(check, text("x"), enforced, 150ms), TestOutcome::failure());
  EXPECT_EQ(classify_outcome(check, std::nullopt, TimeLimits{}, 150ms), TestOutcome::ok());
  TestDescriptor other = check;
  other.kind = CheckKind::Other;
  EXPECT_EQ(classify_outcome(other, std::nullopt, enforced, 119s), TestOutcome::ok());
  EXPECT_EQ(classify_outcome(other, std::nullopt, enforced, 120s),
            TestOutcome::time_limit_exceeded());
}

TEST(WithFailedExpectations, FailsWhatWouldNotFailAndKeepsOtherFailures) {
  const TestOutcome slow = TestOutcome::time_limit_exceeded();
  const TestOutcome did_not_abort = TestOutcome::failure_with_message("test did not panic");
  // Outcomes that are not yet a plain failure, the exceeded time limit among them, are replaced by
  // the count's message. A failure that already has its own cause keeps it, and a count of 0
  // changes nothing. The message is singular for 1 only.
  const struct {
    TestOutcome outcome;
    std::uint32_t failed;
    TestOutcome expected;
  } cases[] = {
      {TestOutcome::ok(), 0, TestOutcome::ok()},
      {TestOutcome::ok(), 1, TestOutcome::failure_with_message("1 expectation failed")},
      {TestOutcome::ok(), 12, TestOutcome::failure_with_message("12 expectations failed")},
      {TestOutcome::ignored(), 2, TestOutcome::failure_with_message("2 expectations failed")},
      {TestOutcome::measured({}), 1, TestOutcome::failure_with_message("1 expectation failed")},
      {slow, 3, TestOutcome::failure_with_message("3 expectations failed")},
      {TestOutcome::failure(), 2, TestOutcome::failure()},
      {did_not_abort, 2, did_not_abort},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_failed_expectations(c.outcome, c.failed), c.expected) << c.failed;
  }
}

}  // namespace
}  // namespace velk
