#pragma once

#include <string_view>

namespace velk {

// Writes all of `bytes` to `fd`, retrying short and interrupted writes. Returns 0, or the errno
// of the write that failed (EIO when the descriptor accepted nothing).
int write_fully(int fd, std::string_view bytes);

}  // namespace velk
