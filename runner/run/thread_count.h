#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "runner/options/run_options.h"

namespace velk {

// How many checks run at once: `test_threads`, else the thread-count variable (read only then,
// through `read_variable`, which ends the process on a malformed value), else the processors
// available to the process, else 1.
std::size_t resolve_thread_count(const RunOptions& options,
                                 const std::function<std::optional<std::size_t>()>& read_variable);

}  // namespace velk
