#pragma once

#include <string>

namespace velk {

enum class BacktraceStyle { Off, Short, Full };

// From VELK_BACKTRACE: unset or "0" is Off, "full" is Full, any other value Short.
BacktraceStyle backtrace_style_from_environment();

// The calling thread's stack as "stack backtrace:\n" and one numbered line per frame with its
// demangled name. The short style leaves out the frames of the fault reporting itself and of the
// C++ and C runtimes.
std::string capture_backtrace(BacktraceStyle style);

}  // namespace velk
