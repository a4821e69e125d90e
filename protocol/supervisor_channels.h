#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "text/environment.h"

namespace velk {

// Channels that velk-ci, and only velk-ci, opens to a runner it starts; a runner started without
// them reads and writes exactly as it would otherwise.

// velk-ci's own: the number of an inherited descriptor (the write end of a pipe) that the JSON
// stream of a run or listing goes to instead of standard output. Standard output then carries only
// what checks and the processes they start write there, and no such byte can stand inside an
// event line or pass for one. A value that names no descriptor this process can use is ignored,
// as VELK_HANG_REPORT_FD's is: the stream goes to standard output.
inline constexpr std::string_view kEventChannelVariable = "VELK_EVENT_FD";

// velk-ci's own: the number of an inherited descriptor (a memfd) to read the names of the checks
// to run from, as if they followed `--exact --` on the command line: names that no limit on a
// program's arguments can refuse (the kernel's is 128 KiB for one argument). Each name is followed
// by a NUL byte, the one byte no name can hold. A malformed value or list fails the command line,
// since running other checks than those asked for would be worse than running none.
inline constexpr std::string_view kCheckNamesVariable = "VELK_CHECK_NAMES_FD";

// The descriptor kEventChannelVariable names, now closed on exec so that the processes checks start
// do not hold the channel open; nothing when it is absent or names no open descriptor above 2.
std::optional<int> event_channel(const Environment& env);

// The names of `bytes` as kCheckNamesVariable's list holds them, or the message saying why it is
// malformed.
std::variant<std::vector<std::string>, std::string> parse_check_names(std::string_view bytes);

// The names read from the descriptor kCheckNamesVariable names, to its end (then closed, unless it
// is a standard stream); nothing when the variable is absent; a message when the value, the read
// or the list is malformed.
std::variant<std::monostate, std::vector<std::string>, std::string> read_check_names(
    const Environment& env);

}  // namespace velk
