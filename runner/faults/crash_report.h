#pragma once

#include <csignal>
#include <cstddef>

#include "runner/platform/crash_stack.h"

namespace velk {

// Crashes by a signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) are reported before the process
// ends: the crashing thread's captured output so far goes to standard output, then a report that
// names the thread, its id and the signal goes to standard error, then the signal takes its
// default action, so the exit status still shows it. Process-wide; installing twice is harmless.
void install_crash_reports();

// The report line of a crash, composed without allocating: "\nthread '{name}' ({id}) crashed with
// signal {SIGNAME} ({description})\n". Returns the length written (the text is cut to `size`).
std::size_t format_crash_report(char* out, std::size_t size, const char* thread_name,
                                std::size_t name_length, long thread_id, int signal);

}  // namespace velk
