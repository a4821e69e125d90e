#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velk {

enum class ReportFormat { Pretty, Terse, Json, Junit };
enum class ColorMode { Auto, Always, Never };
enum class IgnoredMode { Exclude, Include, Only };

// Warn and critical durations of one kind of check; `warn` never exceeds `critical`.
struct TimeLimit {
  std::chrono::nanoseconds warn;
  std::chrono::nanoseconds critical;

  friend bool operator==(const TimeLimit&, const TimeLimit&) = default;
};

struct TimeLimits {
  bool error_on_excess = false;
  TimeLimit unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  TimeLimit integration{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  TimeLimit doc_example{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};

  friend bool operator==(const TimeLimits&, const TimeLimits&) = default;
};

// The settings of one run or listing. Built once by the command-line parser and read-only
// afterwards; a default-constructed value is the run with no options and no environment.
struct RunOptions {
  bool list = false;
  std::vector<std::string> filters{};
  bool exact = false;
  std::vector<std::string> skip{};
  IgnoredMode ignored_mode = IgnoredMode::Exclude;
  bool run_tests = true;
  bool run_benchmarks = false;
  bool force_run_in_process = false;
  bool exclude_expected_abort = false;
  bool fail_fast = false;
  std::optional<std::string> logfile{};
  bool no_capture = false;
  bool show_output = false;
  std::optional<std::size_t> test_threads{};  // never 0 when present
  ColorMode color = ColorMode::Auto;
  ReportFormat format = ReportFormat::Pretty;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed{};
  std::optional<TimeLimits> time_limits{};

  friend bool operator==(const RunOptions&, const RunOptions&) = default;
};

}  // namespace velk
