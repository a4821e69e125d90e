/*
 * Checks how TEST_TIMEOUT becomes a stopping time and a limit for each check, first the margin
 * alone, then the whole result for unset, good and refused values.
 */
#include "ci/options/run_deadline.h"

#include <velk/velk.h>

namespace velk::ci {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// `margin` is in milliseconds because half of a one-second limit is no whole number of seconds.
struct MarginCase {
  const char* name;
  seconds limit;
  milliseconds margin;
};

// The margin is a tenth, within one to ten seconds, and never more than half the limit.
const MarginCase kMargins[] = {
    {"half_of_one_second", seconds(1), milliseconds(500)},
    {"at_least_one_second", seconds(3), milliseconds(1000)},
    {"a_tenth_of_a_minute", seconds(60), milliseconds(6000)},
    {"ten_seconds_of_five_minutes", seconds(300), milliseconds(10000)},
    {"at_most_ten_seconds", seconds(3600), milliseconds(10000)},
};

VELK_CHECK_CASES("ci::options::run_deadline::margin", kMargins,
                 [](const MarginCase& c) { expect_eq(deadline_margin(c.limit), c.margin); });

VELK_CHECK("ci::options::run_deadline::comes_from_test_timeout_less_the_margin") {
  // A start other than the clock's zero shows that the deadline is counted from `start`: 60 s less
  // a margin of 6 s is 54 s after it.
  const auto start = std::chrono::steady_clock::time_point() + seconds(100);
  expect_eq(run_deadline(std::nullopt, start).at.has_value(), false);
  const RunDeadline deadline = run_deadline("60", start);
  expect_eq(deadline.at, start + seconds(54));
  expect_eq(deadline.reason, "the test's time limit (TEST_TIMEOUT=60s) was near");
  expect_eq(deadline.error, "");
}

VELK_CHECK("ci::options::run_deadline::gives_each_check_a_quarter_of_the_limit_at_least_a_second") {
  expect_eq(run_deadline(std::nullopt, {}).check_limit.has_value(), false);
  expect_eq(run_deadline("60", {}).check_limit, seconds(15));
  expect_eq(run_deadline("6", {}).check_limit, milliseconds(1500));
  // A quarter would be 500 ms, so the lower bound of one second applies.
  expect_eq(run_deadline("2", {}).check_limit, seconds(1));
}

struct RefusedCase {
  const char* name;
  const char* value;
};

// What is no count of seconds is refused.
const RefusedCase kRefused[] = {
    {"empty", ""},       {"zero", "0"},   {"negative", "-5"},
    {"fraction", "1.5"}, {"word", "ten"}, {"too_large", "99999999999"},
};

// `99999999999` is all digits and fits in 64 bits, so it is the upper bound of 315,360,000 that
// refuses it; it gets the same message as the malformed values.
VELK_CHECK_CASES("ci::options::run_deadline::refused", kRefused, [](const RefusedCase& c) {
  const RunDeadline deadline = run_deadline(c.value, {});
  expect_eq(deadline.at.has_value(), false);
  expect_eq(deadline.error, "TEST_TIMEOUT is `" + std::string(c.value) +
                                "`, should be a positive number of seconds");
});

}  // namespace
}  // namespace velk::ci
