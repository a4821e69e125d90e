#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk::ci {

// A fault report a runner wrote to its standard error, as it does when checks print straight to
// the terminal (--no-capture):
//   (a blank line)
//   thread '{name}' ({id}) panicked at {file}:{line}:{column}:
//   {message, one or more lines}
//   then a note line, or a backtrace (frames indented) with its closing note, or nothing.
// A report without a closing line ends at the next blank line or report; the stream marks no
// other end, so text printed right after such a report stays with it.
struct FaultReport {
  std::string thread;  // a check's thread is named after the check
  std::string text;    // as written, the leading line feed included
};

struct SplitStandardError {
  std::vector<FaultReport> reports;
  std::string rest;  // everything else, in order
};

SplitStandardError split_fault_reports(std::string_view stderr_text);

}  // namespace velk::ci
