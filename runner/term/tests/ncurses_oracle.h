#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velk::testing {

// What ncurses makes of one terminal entry.
struct OracleEntry {
  std::string name;
  std::optional<int> setup_error;  // setupterm refused the entry; nothing else is filled
  std::string names;               // the names line, "|" between the names
  std::map<std::string, int> booleans;
  std::map<std::string, long long> numbers;  // -2: cancelled
  std::map<std::string, std::string> strings;
  std::map<std::uint32_t, std::optional<std::string>> setaf;  // by colour; nothing: tiparm failed
  std::optional<std::string> reset_cap;                       // first present of sgr0, sgr, op
  std::optional<std::string> reset;                           // nothing: tiparm failed
};

// Loads every entry of `names` below `directory` with setupterm, in one run of the helper.
std::vector<OracleEntry> ask_ncurses(const std::string& directory,
                                     const std::vector<std::string>& names);

// For entries that setupterm refuses: the capabilities from `infocmp -1`, the sequences from
// tiparm without a terminal.
OracleEntry ask_infocmp(const std::string& directory, const std::string& name);

// Runs a shell command and returns its standard output; throws when it fails.
std::string run_command(const std::string& command);
std::string shell_quote(const std::string& text);

}  // namespace velk::testing
