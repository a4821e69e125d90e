#pragma once

namespace velk::ci {

// SIGTERM, SIGINT and SIGHUP to velk-ci: a test engine's timeout, a terminal's Ctrl-C, a closed
// session. Each is noted rather than obeyed at once, so that the runner's process group is
// killed and the reports are written first; `end_by_signal` then ends velk-ci by that signal,
// as its caller expects.
//
// Installs the handlers (once, before any runner starts), except for a signal velk-ci was
// started with ignored. The handler is async-signal-safe: it
// stores the number and writes a byte to a pipe whose read end `interruption_fd` gives, so that
// a wait on the runner's pipes wakes.
void watch_for_interruption();

// The descriptor that becomes readable once a signal came, or -1 before `watch_for_interruption`.
int interruption_fd();

// The first signal that came, or 0.
int interrupting_signal();

// Ends the process by `signal` with its default action (a status of 128 + signal for a shell).
[[noreturn]] void end_by_signal(int signal);

}  // namespace velk::ci
