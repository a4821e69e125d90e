#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "runner/options/run_options.h"
#include "text/environment.h"

namespace velk {

// Names of the environment settings. The time-limit names also appear in the help texts of
// --report-time and --ensure-time.
inline constexpr std::string_view kBootstrapVariable = "VELK_ALLOW_UNSTABLE";
inline constexpr std::string_view kCaptureVariable = "VELK_TEST_NOCAPTURE";
inline constexpr std::string_view kShuffleVariable = "VELK_TEST_SHUFFLE";
inline constexpr std::string_view kShuffleSeedVariable = "VELK_TEST_SHUFFLE_SEED";
inline constexpr std::string_view kUnitTimeVariable = "VELK_TEST_TIME_UNIT";
inline constexpr std::string_view kIntegrationTimeVariable = "VELK_TEST_TIME_INTEGRATION";
inline constexpr std::string_view kDocExampleTimeVariable = "VELK_TEST_TIME_DOC_EXAMPLE";
inline constexpr std::string_view kThreadCountVariable = "VELK_TEST_THREADS";

// Every reader below sees a value that is not UTF-8 as absent. Readers that can meet a malformed
// value end the process through velk::abort with the setting's fault message; they are called
// only at the points where the command line says the setting matters.

// Whether the bootstrap variable is present, with any value, which permits `-Z`.
bool unstable_switch_permitted(const Environment& env);

// `no_capture` from the capture variable: on for any value but exactly "0".
bool read_capture_variable(const Environment& env);

// `shuffle` from the shuffle variable: on for any value but exactly "0".
bool read_shuffle_variable(const Environment& env);

// `shuffle_seed` from the shuffle-seed variable.
std::optional<std::uint64_t> read_shuffle_seed_variable(const Environment& env);

// One time limit from `variable` ("WARN,CRITICAL" in milliseconds), or `fallback` when absent.
TimeLimit read_time_limit_variable(const Environment& env, std::string_view variable,
                                   TimeLimit fallback);

// All three time limits, read in the order unit, integration, documentation example.
TimeLimits read_time_limits(const Environment& env, bool error_on_excess);

// The thread-count variable as a positive integer; nothing when it is absent. The run core calls
// this only when the command line gave no thread count.
std::optional<std::size_t> read_thread_count_variable(const Environment& env);

}  // namespace velk
