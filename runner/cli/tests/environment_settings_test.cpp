/*
 * Checks the functions that turn single environment variables into settings, each against a small
 * MapEnvironment. A value that is not valid UTF-8 is treated like an absent variable, so the
 * reader gives its fallback, while text that is present but malformed ends in an Abort whose full
 * message is compared. Good and bad values are kept in separate tables for that reason. The last
 * time limit check covers read_time_limits, which combines three variables and therefore also has
 * an order of reading.
 */
#include "runner/cli/environment_settings.h"

#include <velk/velk.h>

#include <chrono>
#include <string>

#include "runner/cli/tests/abort_capture.h"

namespace velk {
namespace {

using std::chrono::milliseconds;
using testing::abort_message;

// Neither byte can occur in UTF-8 text. Defined above kSwitches because that table copies it
// during initialization.
const std::string kNotUtf8 = "\xff\xfe";

// A value of nullopt leaves the variable unset, which is a different case from setting it to some
// text.
struct SwitchCase {
  const char* name;
  std::optional<std::string> value;
  bool on;
};

// Switch variables are on for everything but zero.
const SwitchCase kSwitches[] = {
    {"absent", std::nullopt, false}, {"empty", "", true}, {"zero", "0", false},
    {"double_zero", "00", true},     {"one", "1", true},  {"space_then_zero", " 0", true},
    {"not_utf8", kNotUtf8, false},
};

// Capture and shuffle follow one rule, so each row is tried on both. The two maps are separate and
// hold one variable each: a reader that looked up the other's name would find nothing and fail the
// rows that expect on.
VELK_CHECK_CASES("cli::environment_settings::switch_variable", kSwitches, [](const SwitchCase& c) {
  MapEnvironment capture, shuffle;
  if (c.value) {
    capture.set(std::string(kCaptureVariable), *c.value);
    shuffle.set(std::string(kShuffleVariable), *c.value);
  }
  // The value is compared as text and not as a number, so "0" is off while "00" and " 0" are on.
  expect_eq(read_capture_variable(capture), c.on);
  expect_eq(read_shuffle_variable(shuffle), c.on);
});

VELK_CHECK("cli::environment_settings::bootstrap_variable_counts_when_present_and_unicode") {
  expect_eq(unstable_switch_permitted(MapEnvironment{}), false);
  expect_eq(unstable_switch_permitted(MapEnvironment{{"VELK_ALLOW_UNSTABLE", ""}}), true);
  // The content does not matter, so even "no" grants the permission.
  expect_eq(unstable_switch_permitted(MapEnvironment{{"VELK_ALLOW_UNSTABLE", "no"}}), true);
  expect_eq(unstable_switch_permitted(MapEnvironment{{"VELK_ALLOW_UNSTABLE", kNotUtf8}}), false);
}

// Absence and a seed of zero must stay apart, which is why the result is an optional. A plus sign
// and leading zeros are accepted: "+0042" gives 42.
VELK_CHECK("cli::environment_settings::shuffle_seed_variable") {
  expect_eq(read_shuffle_seed_variable(MapEnvironment{}), std::nullopt);
  expect_eq(read_shuffle_seed_variable(MapEnvironment{{"VELK_TEST_SHUFFLE_SEED", "0"}}), 0u);
  expect_eq(read_shuffle_seed_variable(MapEnvironment{{"VELK_TEST_SHUFFLE_SEED", "+0042"}}), 42u);
  expect_eq(read_shuffle_seed_variable(MapEnvironment{{"VELK_TEST_SHUFFLE_SEED", kNotUtf8}}),
            std::nullopt);
}

// Shared by the seed and the thread count tables; the value is both set in the environment and
// quoted in the expected message.
struct BadValueCase {
  const char* name;
  const char* value;
};

// The last row is one more than the largest 64-bit unsigned number, so it has to be refused and
// not wrapped to 0.
const BadValueCase kBadSeeds[] = {
    {"negative", "-1"},
    {"empty", ""},
    {"word", "seed"},
    {"too_large", "18446744073709551616"},
};

VELK_CHECK_CASES("cli::environment_settings::bad_shuffle_seed_variable", kBadSeeds,
                 [](const BadValueCase& c) {
                   const MapEnvironment env{{"VELK_TEST_SHUFFLE_SEED", c.value}};
                   // The message repeats the raw text in backquotes, whatever is wrong with it:
                   // "-1" gives "VELK_TEST_SHUFFLE_SEED is `-1`, should be a number."
                   expect_eq(abort_message([&] { read_shuffle_seed_variable(env); }),
                             "VELK_TEST_SHUFFLE_SEED is `" + std::string(c.value) +
                                 "`, should be a number.");
                 });

struct TimeLimitCase {
  const char* name;
  const char* value;
  TimeLimit expected;
};

// The time limit variable reads the warn and the critical time.
const TimeLimitCase kTimeLimits[] = {
    {"warn_below_critical", "500,2000", {milliseconds(500), milliseconds(2000)}},
    {"warn_equal_to_critical", "100,100", {milliseconds(100), milliseconds(100)}},
    {"plus_and_leading_zeros", "+0,007", {milliseconds(0), milliseconds(7)}},
};

// Differs from every limit in kTimeLimits, so a result that came from the fallback cannot pass for
// a parsed one.
const TimeLimit kFallback{milliseconds(1), milliseconds(2)};

// Both parts are whole milliseconds with an optional plus sign and leading zeros, so "+0,007"
// gives 0 ms and 7 ms. Equal times are accepted; only a warning time above the critical one is
// refused.
VELK_CHECK_CASES("cli::environment_settings::time_limit_variable", kTimeLimits,
                 [](const TimeLimitCase& c) {
                   const MapEnvironment env{{"VELK_TEST_TIME_UNIT", c.value}};
                   expect_eq(read_time_limit_variable(env, "VELK_TEST_TIME_UNIT", kFallback),
                             c.expected);
                 });

VELK_CHECK("cli::environment_settings::time_limit_variable_absent_or_not_unicode_falls_back") {
  expect_eq(read_time_limit_variable(MapEnvironment{}, "VELK_TEST_TIME_UNIT", kFallback),
            kFallback);
  const MapEnvironment not_unicode{{"VELK_TEST_TIME_UNIT", kNotUtf8}};
  expect_eq(read_time_limit_variable(not_unicode, "VELK_TEST_TIME_UNIT", kFallback), kFallback);
}

// Limits compare equal to nanoseconds::max() after clamping, because that many milliseconds times
// 1,000,000 does not fit the nanosecond count. Wrapping could turn a huge limit into a tiny or
// negative one. The warning time of 1 ms shows that each part is clamped by itself.
VELK_CHECK("cli::environment_settings::huge_time_limits_clamp_instead_of_wrapping") {
  const MapEnvironment env{{"VELK_TEST_TIME_UNIT", "1,18446744073709551615"}};
  const TimeLimit limit = read_time_limit_variable(env, "VELK_TEST_TIME_UNIT", {});
  expect_eq(limit.warn, milliseconds(1));
  expect_eq(limit.critical, std::chrono::nanoseconds::max());
}

struct MalformedTimeLimitCase {
  const char* name;
  const char* value;
  const char* message;
};

// The text is split at the first comma, so "1,2,3" gives "1" and "2,3", and the second part is the
// one reported. Spaces are not skipped, and the message quotes them. The order of the two times is
// checked only after both have been read, with a message that does not name the variable.
const MalformedTimeLimitCase kMalformedTimeLimits[] = {
    {"warn_above_critical", "2000,500",
     "Test execution warn time should be less or equal to the critical time"},
    {"one_number", "500",
     "Duration variable VELK_TEST_TIME_INTEGRATION expected to have 2 numbers separated by "
     "comma, but got 500"},
    {"empty", "",
     "Duration variable VELK_TEST_TIME_INTEGRATION expected to have 2 numbers separated by "
     "comma, but got "},
    {"space_before_critical", "500, 2000",
     "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
     " 2000"},
    {"three_numbers", "1,2,3",
     "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
     "2,3"},
    // The warning part is read first.
    {"warn_read_first", "x,y",
     "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
     "x"},
    {"empty_warn", ",5",
     "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
     ""},
};

// Uses another variable than the checks above, which shows that the name passed in serves for both
// the lookup and the message.
VELK_CHECK_CASES("cli::environment_settings::malformed_time_limit_variable", kMalformedTimeLimits,
                 [](const MalformedTimeLimitCase& c) {
                   const MapEnvironment env{{"VELK_TEST_TIME_INTEGRATION", c.value}};
                   expect_eq(abort_message([&] {
                               read_time_limit_variable(env, "VELK_TEST_TIME_INTEGRATION",
                                                        TimeLimit{});
                             }),
                             c.message);
                 });

// A kind without a variable keeps its own default: here only integration is set, to 10 and 20 ms,
// while unit stays at 50 and 100 and doc example at 500 and 1000.
VELK_CHECK("cli::environment_settings::time_limits_fall_back_per_kind_and_read_unit_first") {
  const MapEnvironment integration_only{{"VELK_TEST_TIME_INTEGRATION", "10,20"}};
  const TimeLimits limits = read_time_limits(integration_only, true);
  expect_eq(limits.error_on_excess, true);
  expect_eq(limits.unit, (TimeLimit{milliseconds(50), milliseconds(100)}));
  expect_eq(limits.integration, (TimeLimit{milliseconds(10), milliseconds(20)}));
  expect_eq(limits.doc_example, (TimeLimit{milliseconds(500), milliseconds(1000)}));

  // All three values are malformed, so the message shows which is read first. The next map leaves
  // only the last one bad, to make sure that it is still read after the other two fall back.
  const MapEnvironment all_bad{{"VELK_TEST_TIME_UNIT", "u"},
                               {"VELK_TEST_TIME_INTEGRATION", "i"},
                               {"VELK_TEST_TIME_DOC_EXAMPLE", "d"}};
  expect_eq(abort_message([&] { read_time_limits(all_bad, false); }),
            "Duration variable VELK_TEST_TIME_UNIT expected to have 2 numbers separated by comma, "
            "but got u");
  const MapEnvironment doc_bad{{"VELK_TEST_TIME_DOC_EXAMPLE", "d"}};
  expect_eq(abort_message([&] { read_time_limits(doc_bad, false); }),
            "Duration variable VELK_TEST_TIME_DOC_EXAMPLE expected to have 2 numbers separated by "
            "comma, but got d");
}

// The optional is empty when the variable gives no count, which leaves the choice to the caller.
VELK_CHECK("cli::environment_settings::thread_count_variable") {
  expect_eq(read_thread_count_variable(MapEnvironment{}), std::nullopt);
  expect_eq(read_thread_count_variable(MapEnvironment{{"VELK_TEST_THREADS", kNotUtf8}}),
            std::nullopt);
  expect_eq(read_thread_count_variable(MapEnvironment{{"VELK_TEST_THREADS", "8"}}), 8u);
  expect_eq(read_thread_count_variable(MapEnvironment{{"VELK_TEST_THREADS", "+03"}}), 3u);
}

// Zero is a valid seed but not a valid thread count, and "000" is refused as well because the
// check is on the parsed number.
const BadValueCase kBadThreadCounts[] = {
    {"zero", "0"},
    {"zeros", "000"},
    {"word", "two"},
    {"empty", ""},
    {"negative", "-1"},
    {"leading_space", " 2"},
    {"too_large", "18446744073709551616"},
};

VELK_CHECK_CASES("cli::environment_settings::bad_thread_count_variable", kBadThreadCounts,
                 [](const BadValueCase& c) {
                   const MapEnvironment env{{"VELK_TEST_THREADS", c.value}};
                   // One message serves all faults, zero included, whereas the `--test-threads`
                   // option words zero separately.
                   expect_eq(abort_message([&] { read_thread_count_variable(env); }),
                             "VELK_TEST_THREADS is `" + std::string(c.value) +
                                 "`, should be a positive integer.");
                 });

}  // namespace
}  // namespace velk
