/*
 * Checks that expectations report a failure, count it and let the check go on. probe_check runs
 * each action in a fresh capturing context, so the returned value, the count and the output can be
 * compared for one action at a time. The last two tests work without it: one has no context at all
 * and reads standard error, the other drives a CheckContext directly to see what happens to a
 * failure recorded after the result was closed.
 */
#include "velk/expectations.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/assertions/tests/expectation_probe.h"
#include "runner/faults/check_context.h"
#include "runner/faults/late_faults.h"

namespace velk {
namespace {

using testing::probe_check;

// The action returns what the expectation returned, so a row can check that value along with the
// report.
struct ExpectationCase {
  const char* what;
  std::function<bool()> action;
  std::optional<std::string> message;  // nothing: the expectation holds
};

// The messages follow those of the assertions, with "expectation" as the first word. Equal
// operands again mark the boundary: 2 and 2 fail expect_lt but hold for expect_le and expect_ge.
TEST(Expectations, HoldOrReportTheirOperatorAndBothOperandsAndGoOn) {
  const std::vector<ExpectationCase> cases = {
      {"eq holds", [] { return expect_eq(2, 2); }, std::nullopt},
      {"eq", [] { return expect_eq(1, 2); },
       "expectation `left == right` failed\n  left: 1\n right: 2"},
      {"eq with message", [] { return expect_eq(std::string("a"), "b", "names differ"); },
       "expectation `left == right` failed: names differ\n  left: \"a\"\n right: \"b\""},
      {"ne holds", [] { return expect_ne(1, 2); }, std::nullopt},
      {"ne", [] { return expect_ne(3u, 3u); },
       "expectation `left != right` failed\n  left: 3\n right: 3"},
      {"lt holds", [] { return expect_lt(1, 2); }, std::nullopt},
      {"lt equal", [] { return expect_lt(2, 2); },
       "expectation `left < right` failed\n  left: 2\n right: 2"},
      {"le holds on equal", [] { return expect_le(2, 2); }, std::nullopt},
      {"le", [] { return expect_le(3, 2, "too many"); },
       "expectation `left <= right` failed: too many\n  left: 3\n right: 2"},
      {"gt holds", [] { return expect_gt(3, 2); }, std::nullopt},
      {"gt", [] { return expect_gt(2, 3); },
       "expectation `left > right` failed\n  left: 2\n right: 3"},
      {"ge holds on equal", [] { return expect_ge(2, 2); }, std::nullopt},
      {"ge", [] { return expect_ge(1, 2); },
       "expectation `left >= right` failed\n  left: 1\n right: 2"},
      {"eq on ranges says where they differ",
       [] {
         // The extra lines for ranges must survive the change of wording: elements 0 agree, and
         // index 1 holds 2 against 3.
         return expect_eq(std::vector<int>{1, 2}, std::vector<int>{1, 3});
       },
       "expectation `left == right` failed\n  left: [1, 2]\n right: [1, 3]\n"
       "  first difference at index 1\n  left[1]: 2\n right[1]: 3"},
      {"near holds", [] { return expect_near(1.0, 1.05, 0.1); }, std::nullopt},
      {"near", [] { return expect_near(1.0, 1.5, 0.25, "drift"); },
       "expectation `|left - right| <= tolerance` failed: drift\n  left: 1\n right: 1.5\n"
       "  difference: 0.5\n  tolerance: 0.25"},
      {"float_eq holds", [] { return expect_float_eq(0.1 + 0.2, 0.3); }, std::nullopt},
      {"float_eq", [] { return expect_float_eq(1.0f, 1.001f); },
       "expectation `left == right within 4 ulps` failed\n  left: 1\n right: 1.001\n"
       "  difference: 0.0010000467 (8389 ulps)"},
      {"contains holds",
       [] {
         return expect_contains(std::vector<int>{1, 2}, 2);
       },
       std::nullopt},
      {"contains", [] { return expect_contains(std::string("hay"), "needle"); },
       "expectation `text contains part` failed\n  text: \"hay\"\n  part: \"needle\""},
      {"starts_with holds", [] { return expect_starts_with("prefix-rest", "prefix"); },
       std::nullopt},
      {"starts_with", [] { return expect_starts_with("abc", "b", "m"); },
       "expectation `text starts with prefix` failed: m\n  text: \"abc\"\nprefix: \"b\""},
      {"ends_with holds", [] { return expect_ends_with("file.cpp", ".cpp"); }, std::nullopt},
      {"ends_with", [] { return expect_ends_with("file.cpp", ".h"); },
       "expectation `text ends with suffix` failed\n  text: \"file.cpp\"\nsuffix: \".h\""},
      {"matches holds", [] { return expect_matches("2024", R"(\d+)"); }, std::nullopt},
      {"matches", [] { return expect_matches("x2024", R"(\d+)"); },
       "expectation `text matches regex` failed\n  text: \"x2024\"\n regex: \"\\\\d+\""},
      {"true holds", [] { return expect_true(true); }, std::nullopt},
      {"true", [] { return expect_true(1 > 2); }, "expectation failed"},
      {"true with message", [] { return expect_true(false, "queue not drained"); },
       "expectation failed: queue not drained"},
  };
  for (const ExpectationCase& c : cases) {
    bool held = false;
    // The result leaves through a captured variable, because probe_check returns only what the
    // context gathered.
    const testing::Probed probed = probe_check([&] { held = c.action(); });
    EXPECT_EQ(held, !c.message) << c.what;
    if (c.message) {
      EXPECT_EQ(probed.failed, 1u) << c.what;
      // The location must be this file, where the expectation is called, not a file of the
      // library. The line number is left out, as it differs by row.
      EXPECT_NE(probed.output.find(" panicked at runner/assertions/tests/expectations_test.cpp:"),
                std::string::npos)
          << probed.output;
      // Anchored by line breaks on both sides, so a message with something added at its end does
      // not pass.
      EXPECT_NE(probed.output.find(":\n" + *c.message + "\n"), std::string::npos) << c.what << "\n"
                                                                                  << probed.output;
    } else {
      EXPECT_EQ(probed.failed, 0u) << c.what;
      // An expectation that holds must leave no output at all, not just no failure.
      EXPECT_EQ(probed.output, "") << c.what;
    }
  }
}

// Two failures around a line that records the position show that the first does not stop the body,
// and the passing expectation at the end shows that only failures are counted.
TEST(Expectations, EachFailureIsReportedWhereItHappensAndCounted) {
  int line = 0;
  const testing::Probed probed = probe_check([&] {
    expect_eq(1, 2);
    // Gives the line number of the next statement, so the two lines must stay next to each other.
    line = __LINE__ + 1;
    expect_true(false, "second");
    expect_eq(3, 3);
  });
  EXPECT_EQ(probed.failed, 2u);
  const std::string second_at = "expectations_test.cpp:" + std::to_string(line) + ":";
  // The first failure's operands must come before the second one's location. An absent text gives
  // npos, the largest value, so this alone would also pass without a second report; the next check
  // rules that out.
  EXPECT_LT(probed.output.find("left: 1\n right: 2"), probed.output.find(second_at));
  EXPECT_NE(probed.output.find(second_at), std::string::npos) << probed.output;
}

TEST(Expectations, OutsideAnyCheckTheReportGoesToStandardErrorAndNothingIsCounted) {
  ::testing::internal::CaptureStderr();
  // No context is set on this thread here, so the report has no capture buffer to go to. The
  // returned value must still be false.
  const bool held = expect_eq(5, 6, "outside");
  // The leading :: is needed because plain testing would name velk::testing here.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(held);
  EXPECT_NE(err.find("expectation `left == right` failed: outside\n  left: 5\n right: 6\n"),
            std::string::npos)
      << err;
}

TEST(Expectations, AFailureAfterTheResultWasTakenIsALateFault) {
  // Empties the list first, so that late faults left by other tests cannot upset the count of one
  // below.
  static_cast<void>(take_late_faults());
  const auto context = std::make_shared<CheckContext>(true, "late::check");
  // Recorded while the result is still open, so it counts, and closing the result then gives
  // false.
  context->record_failed_expectation("counted");
  EXPECT_FALSE(context->close_result());
  ::testing::internal::CaptureStderr();
  // From here on the result is fixed: this failure must not raise the count but must turn up among
  // the late faults.
  context->record_failed_expectation("too late");
  static_cast<void>(::testing::internal::GetCapturedStderr());
  // Still 1: only "counted" came in time.
  EXPECT_EQ(context->failed_expectations(), 1u);
  const std::vector<LateFault> late = take_late_faults();
  ASSERT_EQ(late.size(), 1u);
  // The late fault carries the name given to the context, so it can be traced to its check after
  // that check's result is closed.
  EXPECT_EQ(late[0].check, "late::check");
  EXPECT_EQ(late[0].message, "too late");
}

}  // namespace
}  // namespace velk
