#pragma once

#include <optional>
#include <string_view>

namespace velk {

// A long option as written after its "--": the name, and the value attached to it after the
// first "=" ("--name=value"; the value may hold "=" itself, or be empty). An option that takes a
// value and has none attached takes the next element instead, whatever that looks like. The
// runner's command line and velk-ci's read long options by this one rule.
struct LongOption {
  std::string_view name;
  std::optional<std::string_view> attached;
};

LongOption split_long_option(std::string_view body);

}  // namespace velk
