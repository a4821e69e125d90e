#pragma once

#include <string>
#include <string_view>

namespace velk::ci {

// Writes `content` to the report path a user gave. A regular file (or a path not there yet) is
// replaced whole: written beside it first, then renamed over it, so that a reader never sees half
// of it. A symbolic link to a regular file keeps pointing where it did: its target is replaced
// that way, in the target's own folder. Anything else (a FIFO, a device, a link to one) is
// opened and written to, since replacing it would take it from whoever reads it. On failure,
// says so on standard error, naming `what` ("the HTML report"), and returns false.
bool write_report_file(const std::string& path, std::string_view content, std::string_view what);

}  // namespace velk::ci
