#include "ci/options/run_deadline.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(DeadlineMargin, IsATenthWithinOneToTenSecondsAndNeverMoreThanHalf) {
  const std::pair<seconds, milliseconds> cases[] = {
      {seconds(1), milliseconds(500)},      {seconds(3), milliseconds(1000)},
      {seconds(60), milliseconds(6000)},    {seconds(300), milliseconds(10000)},
      {seconds(3600), milliseconds(10000)},
  };
  for (const auto& [limit, margin] : cases)
    EXPECT_EQ(deadline_margin(limit), margin) << limit.count();
}

TEST(RunDeadline, ComesFromTestTimeoutLessTheMargin) {
  const auto start = std::chrono::steady_clock::time_point() + seconds(100);
  EXPECT_FALSE(run_deadline(std::nullopt, start).at.has_value());
  const RunDeadline deadline = run_deadline("60", start);
  EXPECT_EQ(deadline.at, start + seconds(54));
  EXPECT_EQ(deadline.reason, "the test's time limit (TEST_TIMEOUT=60s) was near");
  EXPECT_EQ(deadline.error, "");
}

TEST(RunDeadline, GivesEachCheckAQuarterOfTheLimitAtLeastASecond) {
  EXPECT_FALSE(run_deadline(std::nullopt, {}).check_limit.has_value());
  EXPECT_EQ(run_deadline("60", {}).check_limit, seconds(15));
  EXPECT_EQ(run_deadline("6", {}).check_limit, milliseconds(1500));
  EXPECT_EQ(run_deadline("2", {}).check_limit, seconds(1));
}

TEST(RunDeadline, RefusesWhatIsNoCountOfSeconds) {
  for (const char* value : {"", "0", "-5", "1.5", "ten", "99999999999"}) {
    const RunDeadline deadline = run_deadline(value, {});
    EXPECT_FALSE(deadline.at.has_value()) << value;
    EXPECT_EQ(deadline.error, "TEST_TIMEOUT is `" + std::string(value) +
                                  "`, should be a positive number of seconds");
  }
}

}  // namespace
}  // namespace velk::ci
