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
// Async-signal-safe.
[[noreturn]] void end_by_signal(int signal);

// Marks a write that may wait for a reader without end: to the console (a pipe nobody reads, a
// terminal held by Ctrl-S) or to a report path that is no regular file (a FIFO nobody opens).
// A signal noted above must not leave velk-ci waiting there: when one comes during such a write,
// or came before it began, the write has `kBlockedWriteGrace` to finish; after that, velk-ci
// kills the runners it has not reaped and ends by the signal. What it could not write is lost;
// what it wrote before stays. Scopes may nest.
class WriteThatMayBlock {
 public:
  WriteThatMayBlock();
  ~WriteThatMayBlock();
  WriteThatMayBlock(const WriteThatMayBlock&) = delete;
  WriteThatMayBlock& operator=(const WriteThatMayBlock&) = delete;
};

// Long enough for a reader that is merely slow; short against a test engine's grace period
// before its SIGKILL (Bazel's is 15 s).
inline constexpr unsigned kBlockedWriteGrace = 3;  // seconds

}  // namespace velk::ci
