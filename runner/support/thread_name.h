#pragma once

#include <string>
#include <string_view>

namespace velk {

// The name that runtime fault reports show for the calling thread: the full name given here
// (the kernel keeps only its first 15 bytes), "main" for the main thread once the entry has named
// it, and "<unnamed>" for any other thread.
void set_current_thread_name(std::string_view name);
std::string current_thread_name();

// The operating system's id of the calling thread.
long current_thread_os_id();

}  // namespace velk
