#pragma once

#include <string>
#include <string_view>

namespace velk::ci {

// Writes `content` to `path`, replacing the file whole: written beside it first, then renamed,
// so that a reader never sees half of it. On failure, says so on standard error, naming `what`
// ("the HTML report"), and returns false.
bool replace_file(const std::string& path, std::string_view content, std::string_view what);

}  // namespace velk::ci
