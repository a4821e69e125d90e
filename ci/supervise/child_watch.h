#pragma once

#include <sys/types.h>

namespace velk::ci {

// A runner and what it started must not outlive velk-ci, whatever ends velk-ci: a CI's hard kill,
// `timeout -s KILL` or the OOM killer give it no chance to clean up. The runner itself gets
// SIGKILL from the kernel when velk-ci dies (its death signal, see ChildProcess); what the runner
// started stays in its process group, which a watcher kills: a small process forked from velk-ci
// before its first child, in a process group of its own (so that a kill aimed at velk-ci's group
// leaves it to do its work), holding the one end of a socket whose other end only velk-ci holds.
// Each child announces itself there before it runs any code of its own, and velk-ci withdraws it
// before reaping it; when the socket reports velk-ci gone, the watcher kills the group and the
// process of every child still announced, and ends.
//
// Besides, velk-ci keeps its unreaped children in a list that a signal handler can walk, for when
// it must end at once (see interruption.h).

// Starts the watcher unless it runs. Without it (it could not be forked), the children have only
// their death signal.
void start_child_watch();

// Tells the watcher of child `pid`. Async-signal-safe: a child calls it before exec.
void announce_child(pid_t pid) noexcept;

// Lists child `pid` as unreaped, for `kill_unreaped_children`.
void note_child(pid_t pid) noexcept;

// `pid` is about to be reaped: off both lists, so that neither the watcher nor a handler can
// reach a process that takes its number later.
void forget_child(pid_t pid) noexcept;

// SIGKILL to the process group and the process of each unreaped child. Async-signal-safe.
void kill_unreaped_children() noexcept;

}  // namespace velk::ci
