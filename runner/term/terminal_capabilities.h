#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace velk {

// One loaded terminal entry, capabilities keyed by their standard short names.
struct TerminalCapabilities {
  std::vector<std::string> names;
  std::set<std::string, std::less<>> booleans;
  std::map<std::string, std::uint32_t, std::less<>> numbers;
  std::map<std::string, std::string, std::less<>> strings;

  friend bool operator==(const TerminalCapabilities&, const TerminalCapabilities&) = default;
};

}  // namespace velk
