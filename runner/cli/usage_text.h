#pragma once

#include <string>
#include <string_view>

#include "runner/cli/option_table.h"

namespace velk {

// The text that -h/--help writes: header, one row per visible option, closing explanation. It ends
// with a line feed. `program` is the program name exactly as invoked.
std::string usage_text(std::string_view program);

// One option's row, without a trailing line feed: names and value hint, then the wrapped help
// text in the description column.
std::string option_row(const OptionSpec& spec);

}  // namespace velk
