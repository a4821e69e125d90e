#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "runner/cli/option_table.h"

namespace velk {

// What scanning recorded: every occurrence of every option, by table row (a flag's occurrence
// records an empty value), and the free arguments in order.
struct ScannedCommandLine {
  std::array<std::vector<std::string>, kOptionCount> occurrences;
  std::vector<std::string> free;

  bool present(OptionId id) const { return !occurrences[static_cast<std::size_t>(id)].empty(); }
  const std::vector<std::string>& values(OptionId id) const {
    return occurrences[static_cast<std::size_t>(id)];
  }
  // The value of a once-only option, when given.
  const std::string* value(OptionId id) const {
    return present(id) ? &values(id).front() : nullptr;
  }
};

// A rejected command line, with the message the entry prints after "error: ".
struct CommandLineError {
  std::string message;
};

// Scans the elements after the program name. The first problem met ends the scan.
std::variant<ScannedCommandLine, CommandLineError> scan_command_line(
    std::span<const std::string> options);

// The duplicate message for the first option, in table order, recorded more than once where the
// table allows only one occurrence.
std::optional<CommandLineError> find_duplicate_option(const ScannedCommandLine& scanned);

}  // namespace velk
