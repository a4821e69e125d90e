#pragma once

#include <string>
#include <string_view>

namespace velk::ci {

// The message of the abort that failed a check, read back from the fault report in the check's
// captured output:
//   thread '{name}' ({id}) panicked at {file}:{line}:{column}:
//   {message, one or more lines}
//   note: run with `VELK_BACKTRACE=1` ...   or   stack backtrace: ...   or the end
// The runner's event for a failed check carries the output but no message of its own; CI tools
// show a failure's message before anything else. The last report of the check's own thread wins,
// else the last report of any thread it started; empty when the output holds no report.
std::string abort_message_in_output(std::string_view output, std::string_view check_name);

}  // namespace velk::ci
