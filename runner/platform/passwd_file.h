#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace velk {

// The home directory field of `line` (one line of a passwd-format file, without its newline) when
// the line is an entry for `uid`: at least seven colon-separated fields, the third of them the
// decimal `uid`. An entry with an empty home gives an empty text; any other line (another user's,
// a comment, a blank or malformed line) gives nothing.
std::optional<std::string_view> passwd_line_home(std::string_view line, uid_t uid);

// The home directory of the first entry for `uid` in the passwd-format file at `path`, or nothing
// when the file cannot be read, has no such entry, or that entry's home is empty.
std::optional<std::string> passwd_file_home(const char* path, uid_t uid);

}  // namespace velk
