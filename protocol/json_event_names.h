#pragma once

#include <string_view>

// The words of the JSON event stream: the runner's writer spells its lines with these, and
// velk-ci's reader looks for the same ones, so that neither end can rename a member or an event
// without the other. Changing one changes a format that programs read: the end-to-end tests pin
// the bytes, and cmake/VelkAddChecks.cmake reads a listed check's type, event, name and ignore.
namespace velk::json_key {

// Every line.
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kEvent = "event";
inline constexpr std::string_view kName = "name";

// A listed check.
inline constexpr std::string_view kIgnore = "ignore";
inline constexpr std::string_view kIgnoreMessage = "ignore_message";
inline constexpr std::string_view kSourcePath = "source_path";
inline constexpr std::string_view kStartLine = "start_line";
inline constexpr std::string_view kStartCol = "start_col";
inline constexpr std::string_view kEndLine = "end_line";
inline constexpr std::string_view kEndCol = "end_col";

// The listing's closing line.
inline constexpr std::string_view kTests = "tests";
inline constexpr std::string_view kBenchmarks = "benchmarks";
inline constexpr std::string_view kTotal = "total";

// The run's opening line.
inline constexpr std::string_view kTestCount = "test_count";
inline constexpr std::string_view kShuffleSeed = "shuffle_seed";

// A check's result, a late failure, and the run's closing line.
inline constexpr std::string_view kExecTime = "exec_time";
inline constexpr std::string_view kStdout = "stdout";
inline constexpr std::string_view kMessage = "message";
inline constexpr std::string_view kReason = "reason";
inline constexpr std::string_view kPassed = "passed";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kIgnored = "ignored";
inline constexpr std::string_view kMeasured = "measured";
inline constexpr std::string_view kFilteredOut = "filtered_out";

// A benchmark's measurement.
inline constexpr std::string_view kMedian = "median";
inline constexpr std::string_view kDeviation = "deviation";
inline constexpr std::string_view kMibPerSecond = "mib_per_second";

}  // namespace velk::json_key

// The values of the "type" member.
namespace velk::json_type {

inline constexpr std::string_view kSuite = "suite";
inline constexpr std::string_view kTest = "test";
inline constexpr std::string_view kBenchmark = "benchmark";
// A benchmark's measurement, a line without an "event".
inline constexpr std::string_view kBench = "bench";

}  // namespace velk::json_type

// The values of the "event" member.
namespace velk::json_event {

inline constexpr std::string_view kDiscovery = "discovery";
inline constexpr std::string_view kDiscovered = "discovered";
inline constexpr std::string_view kCompleted = "completed";
inline constexpr std::string_view kStarted = "started";
// Still running after the warning time: no result.
inline constexpr std::string_view kTimeout = "timeout";
inline constexpr std::string_view kOk = "ok";
inline constexpr std::string_view kFailed = "failed";
inline constexpr std::string_view kIgnored = "ignored";
inline constexpr std::string_view kLateFailure = "late_failure";

}  // namespace velk::json_event

namespace velk {

// The "reason" of a check that ran out of time.
inline constexpr std::string_view kTimeLimitReason = "time limit exceeded";

// How every event line begins: the writer puts the type first, so that a reader can find an
// event behind bytes a check wrote on the same line without a line feed.
inline constexpr std::string_view kEventLineStart = "{ \"type\": ";
static_assert(kEventLineStart.substr(3, json_key::kType.size()) == json_key::kType);

}  // namespace velk
