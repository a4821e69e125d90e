#pragma once

#include <cstddef>
#include <string>

namespace velk {

// The calling thread's VELK_CONTEXT lines as a report shows them after its message,
// outermost first: "  context: {parts joined with spaces}\n" each; nothing without a context.
void append_context_lines(std::string& report);

// The same for a crash report, from a signal handler: written into `out` without allocating,
// cut to `size`; returns the length written. Only literals, integers and booleans are shown.
std::size_t format_crash_context_lines(char* out, std::size_t size) noexcept;

}  // namespace velk
