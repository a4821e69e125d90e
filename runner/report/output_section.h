#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "runner/run/outcome.h"

namespace velk {

// An end-of-run section: "\n{title}:\n", the captured output of every entry that printed
// something ("---- {name} stdout ----\n{output}\n", in list order, after one empty line), then
// "\n{title}:\n" again and every entry's name, byte-wise sorted, as "    {name}\n". Output is shown
// with U+FFFD in place of invalid UTF-8 so the report itself stays valid text.
//
// The section is handed to `piece` in order, never whole: captured output can be large, and the
// report must not hold a second copy of it. Long valid output reaches `piece` as a view of the
// entry's own bytes; invalid output is converted a bounded chunk at a time; the section's own
// text and short outputs are gathered into pieces of at most a few dozen KiB, so that a small
// section is still one piece. `piece` must be done with each view when it returns.
void write_output_section(std::string_view title, std::span<const CapturedOutput> entries,
                          const std::function<void(std::string_view)>& piece);

// The whole section as one text, for tests and small sections.
std::string output_section(std::string_view title, std::span<const CapturedOutput> entries);

}  // namespace velk
