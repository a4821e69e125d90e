#pragma once

#include <string>
#include <string_view>

namespace velk {

// The name that runtime fault reports show for the calling thread: the name given here, "main"
// for the main thread once the entry has named it, and "<unnamed>" for any other thread. Only the
// view is kept (no allocation, nothing to destroy at thread exit): the text must outlive the
// thread's use of it.
void set_current_thread_name(std::string_view name);
std::string current_thread_name();
// The same without allocating, for code that runs in a signal handler.
std::string_view current_thread_name_view() noexcept;

// A thread that a check started has no name of its own, but belongs to that check, long after the
// check's end too: its crash report names the check, so that whoever reads it blames the right
// one. Only the view is kept, as for the name.
void set_current_thread_owner(std::string_view check_name);
// The name a crash report shows: the thread's own name, else its check's, else "<unnamed>".
// Allocates nothing, for the signal handler.
std::string_view crash_thread_name_view() noexcept;

// Gives the calling thread its name in the kernel too (ps, top, debuggers), which keeps only the
// first 15 bytes.
void set_os_thread_name(std::string_view name);

// The operating system's id of the calling thread.
long current_thread_os_id();

}  // namespace velk
