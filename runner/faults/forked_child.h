#pragma once

namespace velk {

// A check may fork. Its child is a copy of the runner with one thread, the one that forked, and
// is not the runner: its exit and its crash are its own. The guard against exit(), crash reports
// and the writing of captured output act only where this is false. Async-signal-safe.
bool in_forked_child() noexcept;

// Makes every child forked from now on know itself (in_forked_child), and leave its check's
// context and capture on the forking thread: what the child prints goes where its descriptors
// lead, and a thread it starts belongs to no check. Idempotent.
void watch_forks();

}  // namespace velk
