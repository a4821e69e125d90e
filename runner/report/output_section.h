#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runner/run/outcome.h"

namespace velk {

// An end-of-run section: "\n{title}:\n", the captured output of every entry that printed
// something ("---- {name} stdout ----\n{output}\n", in list order, after one empty line), then
// "\n{title}:\n" again and every entry's name, byte-wise sorted, as "    {name}\n". Output is shown
// with U+FFFD in place of invalid UTF-8 so the report itself stays valid text.
std::string output_section(std::string_view title, std::span<const CapturedOutput> entries);

}  // namespace velk
