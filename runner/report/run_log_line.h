#pragma once

#include <string>
#include <string_view>

#include "runner/run/outcome.h"

namespace velk {

// "{result} {name}", then " <{seconds}s>" with three decimals when an execution time was
// measured, then a line feed. Names and messages are written unescaped: the log is plain text,
// and a message holding line feeds spans several lines.
std::string run_log_line(const CheckResult& result);

// "{kind_word} {name}" and a line feed.
std::string listing_log_line(const TestDescriptor& check, std::string_view kind_word);

}  // namespace velk
