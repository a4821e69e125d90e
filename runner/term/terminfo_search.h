#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runner/platform/password_home.h"
#include "text/environment.h"

namespace velk {

// Where a home directory comes from when HOME does not give one; tests replace the password
// database with a fixed answer.
using HomeLookup = std::function<std::optional<std::string>()>;

// The directories to search for a terminal entry, in order: TERMINFO, then either the elements of
// TERMINFO_DIRS or the home directory's .terminfo followed by the fixed system directories.
std::vector<std::string> terminfo_directories(
    const Environment& env, const HomeLookup& home_lookup = password_database_home);

// The two candidate files below `directory` for `term` (non-empty, valid UTF-8): the
// subdirectory named by the first character, then the one named by that character's code in
// lower-case hexadecimal without leading zeros.
std::vector<std::string> terminfo_candidates(std::string_view directory, std::string_view term);

// The first candidate file that exists in the first existing directories; later ones are not
// looked at even when that file turns out to be unreadable. A `term` holding "/" names no entry
// and no file is tried: it would reach outside the database (TERM=../../../dev/stdin).
std::optional<std::string> find_terminfo_file(std::string_view term,
                                              std::span<const std::string> directories);

}  // namespace velk
