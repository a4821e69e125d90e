#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "runner/run/outcome.h"

namespace velk {

// Result characters written per line by the compact report before the progress count closes it.
inline constexpr std::size_t kTerseLineCharacters = 87;

// " {done}/{total}\n", which ends a line of result characters.
std::string progress_count(std::size_t done, std::size_t total);

// "{name} --- ", the start of a failure line; "FAILED" follows in red.
std::string failure_line_head(const TestDescriptor& check);

// "test: {name}, ignore_message: {message}\n\n" when the run had exactly one check and it was
// ignored with a message: with one "i" on the screen the reason would otherwise be lost.
std::optional<std::string> single_ignored_note(std::size_t total_checks,
                                               const RunCounters& counters);

}  // namespace velk
