#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace velk {

enum class OptionKind {
  Flag,        // takes no value
  Value,       // takes exactly one value, and may be given once
  Repeatable,  // takes one value per occurrence, any number of times
};

// One row of the option table. The enumerators are in table order and equal the row positions,
// so an id indexes the table and per-option records directly.
enum class OptionId : std::size_t {
  IncludeIgnored,
  Ignored,
  ForceRunInProcess,
  ExcludeShouldPanic,
  Test,
  Bench,
  List,
  FailFast,
  Help,
  Logfile,
  NoCapture,
  TestThreads,
  Skip,
  Quiet,
  Exact,
  Color,
  Format,
  ShowOutput,
  Unstable,
  ReportTime,
  EnsureTime,
  Shuffle,
  ShuffleSeed,
  NoCaptureDeprecated,
};

inline constexpr std::size_t kOptionCount = 24;

struct OptionSpec {
  OptionId id;
  char short_name;             // '\0' when the option has none
  std::string_view long_name;  // empty when the option has none
  std::string_view value_hint;
  OptionKind kind;
  bool unstable;  // accepted only after the unstable switch
  bool hidden;    // accepted, but left out of the usage text
  // Source lines separated by line feeds; the usage text rewraps them, so spacing is free.
  std::string_view help;
};

// The whole table, in the order of the usage text and of the duplicate check.
std::span<const OptionSpec> option_table();

const OptionSpec& option_spec(OptionId id);

// The option written as `--name`, or nullptr. Short names are not found here.
const OptionSpec* find_long_option(std::string_view name);

// The option written as `-c`, or nullptr.
const OptionSpec* find_short_option(char32_t c);

// The name messages use for an option: its long name, or its letter when it has none.
std::string_view canonical_name(const OptionSpec& spec);

}  // namespace velk
