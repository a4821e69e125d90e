#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velk::ci {

// The runner's crash lines and fault reports begin "thread '{name}' ({id})", then what the line
// is about (`tail_at`: where the caller found it). The name of the thread is the check's, so it
// is read from the right: a check's name may hold "' (" itself, the numeric id never does.
std::optional<std::string_view> thread_named_before(std::string_view line, std::size_t tail_at);

}  // namespace velk::ci
