#include "runner/cli/environment_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "runner/cli/tests/abort_capture.h"

namespace velk {
namespace {

using std::chrono::milliseconds;
using testing::abort_message;

const std::string kNotUtf8 = "\xff\xfe";

TEST(EnvironmentSettingsTest, SwitchVariablesAreOnForEverythingButZero) {
  struct Case {
    std::optional<std::string> value;
    bool on;
  };
  const Case cases[] = {
      {std::nullopt, false}, {"", true},   {"0", false},      {"00", true},
      {"1", true},           {" 0", true}, {kNotUtf8, false},
  };
  for (const Case& c : cases) {
    MapEnvironment capture, shuffle;
    if (c.value) {
      capture.set(std::string(kCaptureVariable), *c.value);
      shuffle.set(std::string(kShuffleVariable), *c.value);
    }
    SCOPED_TRACE(c.value ? "value \"" + *c.value + "\"" : "absent");
    EXPECT_EQ(read_capture_variable(capture), c.on);
    EXPECT_EQ(read_shuffle_variable(shuffle), c.on);
  }
}

TEST(EnvironmentSettingsTest, BootstrapVariableCountsWhenPresentAndUnicode) {
  EXPECT_FALSE(unstable_switch_permitted(MapEnvironment{}));
  EXPECT_TRUE(unstable_switch_permitted(MapEnvironment{{"VELK_ALLOW_UNSTABLE", ""}}));
  EXPECT_TRUE(unstable_switch_permitted(MapEnvironment{{"VELK_ALLOW_UNSTABLE", "no"}}));
  EXPECT_FALSE(unstable_switch_permitted(MapEnvironment{{"VELK_ALLOW_UNSTABLE", kNotUtf8}}));
}

TEST(EnvironmentSettingsTest, ShuffleSeedVariable) {
  EXPECT_EQ(read_shuffle_seed_variable(MapEnvironment{}), std::nullopt);
  EXPECT_EQ(read_shuffle_seed_variable(MapEnvironment{{"VELK_TEST_SHUFFLE_SEED", "0"}}), 0u);
  EXPECT_EQ(read_shuffle_seed_variable(MapEnvironment{{"VELK_TEST_SHUFFLE_SEED", "+0042"}}), 42u);
  EXPECT_EQ(read_shuffle_seed_variable(MapEnvironment{{"VELK_TEST_SHUFFLE_SEED", kNotUtf8}}),
            std::nullopt);
  for (const char* bad : {"-1", "", "seed", "18446744073709551616"}) {
    const MapEnvironment env{{"VELK_TEST_SHUFFLE_SEED", bad}};
    EXPECT_EQ(abort_message([&] { read_shuffle_seed_variable(env); }),
              "VELK_TEST_SHUFFLE_SEED is `" + std::string(bad) + "`, should be a number.");
  }
}

TEST(EnvironmentSettingsTest, TimeLimitVariableReadsWarnAndCritical) {
  const TimeLimit fallback{milliseconds(1), milliseconds(2)};
  struct Case {
    const char* value;
    TimeLimit expected;
  };
  const Case cases[] = {
      {"500,2000", {milliseconds(500), milliseconds(2000)}},
      {"100,100", {milliseconds(100), milliseconds(100)}},
      {"+0,007", {milliseconds(0), milliseconds(7)}},
  };
  for (const Case& c : cases) {
    const MapEnvironment env{{"VELK_TEST_TIME_UNIT", c.value}};
    EXPECT_EQ(read_time_limit_variable(env, "VELK_TEST_TIME_UNIT", fallback), c.expected)
        << c.value;
  }
  EXPECT_EQ(read_time_limit_variable(MapEnvironment{}, "VELK_TEST_TIME_UNIT", fallback), fallback);
  const MapEnvironment not_unicode{{"VELK_TEST_TIME_UNIT", kNotUtf8}};
  EXPECT_EQ(read_time_limit_variable(not_unicode, "VELK_TEST_TIME_UNIT", fallback), fallback);
}

TEST(EnvironmentSettingsTest, HugeTimeLimitsClampInsteadOfWrapping) {
  const MapEnvironment env{{"VELK_TEST_TIME_UNIT", "1,18446744073709551615"}};
  const TimeLimit limit = read_time_limit_variable(env, "VELK_TEST_TIME_UNIT", {});
  EXPECT_EQ(limit.warn, milliseconds(1));
  EXPECT_EQ(limit.critical, std::chrono::nanoseconds::max());
}

TEST(EnvironmentSettingsTest, MalformedTimeLimitVariableFaults) {
  struct Case {
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"2000,500", "Test execution warn time should be less or equal to the critical time"},
      {"500",
       "Duration variable VELK_TEST_TIME_INTEGRATION expected to have 2 numbers separated by "
       "comma, but got 500"},
      {"",
       "Duration variable VELK_TEST_TIME_INTEGRATION expected to have 2 numbers separated by "
       "comma, but got "},
      {"500, 2000",
       "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
       " 2000"},
      {"1,2,3",
       "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
       "2,3"},
      // The warning part is read first.
      {"x,y",
       "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
       "x"},
      {",5",
       "Duration value in variable VELK_TEST_TIME_INTEGRATION is expected to be a number, but got "
       ""},
  };
  for (const Case& c : cases) {
    const MapEnvironment env{{"VELK_TEST_TIME_INTEGRATION", c.value}};
    EXPECT_EQ(abort_message([&] {
                read_time_limit_variable(env, "VELK_TEST_TIME_INTEGRATION", TimeLimit{});
              }),
              c.message)
        << c.value;
  }
}

TEST(EnvironmentSettingsTest, TimeLimitsFallBackPerKindAndReadUnitFirst) {
  const MapEnvironment integration_only{{"VELK_TEST_TIME_INTEGRATION", "10,20"}};
  const TimeLimits limits = read_time_limits(integration_only, true);
  EXPECT_TRUE(limits.error_on_excess);
  EXPECT_EQ(limits.unit, (TimeLimit{milliseconds(50), milliseconds(100)}));
  EXPECT_EQ(limits.integration, (TimeLimit{milliseconds(10), milliseconds(20)}));
  EXPECT_EQ(limits.doc_example, (TimeLimit{milliseconds(500), milliseconds(1000)}));

  const MapEnvironment all_bad{{"VELK_TEST_TIME_UNIT", "u"},
                               {"VELK_TEST_TIME_INTEGRATION", "i"},
                               {"VELK_TEST_TIME_DOC_EXAMPLE", "d"}};
  EXPECT_EQ(abort_message([&] { read_time_limits(all_bad, false); }),
            "Duration variable VELK_TEST_TIME_UNIT expected to have 2 numbers separated by comma, "
            "but got u");
  const MapEnvironment doc_bad{{"VELK_TEST_TIME_DOC_EXAMPLE", "d"}};
  EXPECT_EQ(abort_message([&] { read_time_limits(doc_bad, false); }),
            "Duration variable VELK_TEST_TIME_DOC_EXAMPLE expected to have 2 numbers separated by "
            "comma, but got d");
}

TEST(EnvironmentSettingsTest, ThreadCountVariable) {
  EXPECT_EQ(read_thread_count_variable(MapEnvironment{}), std::nullopt);
  EXPECT_EQ(read_thread_count_variable(MapEnvironment{{"VELK_TEST_THREADS", kNotUtf8}}),
            std::nullopt);
  EXPECT_EQ(read_thread_count_variable(MapEnvironment{{"VELK_TEST_THREADS", "8"}}), 8u);
  EXPECT_EQ(read_thread_count_variable(MapEnvironment{{"VELK_TEST_THREADS", "+03"}}), 3u);
  for (const char* bad : {"0", "000", "two", "", "-1", " 2", "18446744073709551616"}) {
    const MapEnvironment env{{"VELK_TEST_THREADS", bad}};
    EXPECT_EQ(abort_message([&] { read_thread_count_variable(env); }),
              "VELK_TEST_THREADS is `" + std::string(bad) + "`, should be a positive integer.");
  }
}

}  // namespace
}  // namespace velk
