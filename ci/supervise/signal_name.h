#pragma once

#include <string>

namespace velk::ci {

// The signal's name ("SIGSEGV", "SIGUSR1", "SIGRTMIN+3"), or "signal {n}" for a number that is
// no signal of this system.
std::string signal_name(int signal);

}  // namespace velk::ci
