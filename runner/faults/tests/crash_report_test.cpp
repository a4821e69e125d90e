/*
 * Checks the crash line's wording and cut by formatting it into a local buffer, and the path from
 * signal to standard error by overflowing a thread's stack in a child process.
 */
#include "runner/faults/crash_report.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <string>

#include "runner/faults/tests/exhaust_stack.h"
#include "runner/platform/thread_name.h"

namespace velk {
namespace {

// The returned length bounds the string; room must not exceed the 512 bytes of the buffer.
std::string report(std::string_view name, long id, int signal, std::size_t room = 512) {
  char out[512];
  return std::string(out, format_crash_report(out, room, name.data(), name.size(), id, signal));
}

TEST(CrashReport, NamesTheThreadItsIdAndTheSignal) {
  struct Case {
    int signal;
    std::string tail;
  };
  // SIGUSR1 is not among the reported crashes, so its bare number is expected.
  const Case cases[] = {
      {SIGSEGV, "SIGSEGV (invalid memory reference)"},
      {SIGBUS, "SIGBUS (bus error)"},
      {SIGFPE, "SIGFPE (arithmetic error)"},
      {SIGILL, "SIGILL (illegal instruction)"},
      {SIGABRT, "SIGABRT (aborted)"},
      {SIGUSR1, std::to_string(SIGUSR1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(report("m::check", 4242, c.signal),
              "\nthread 'm::check' (4242) crashed with signal " + c.tail + "\n");
  }
}

TEST(CrashReport, IsCutToTheRoomGiven) {
  // The newline, "thread" with its space, the quote and "m::" make 12 characters.
  EXPECT_EQ(report("m::check", 7, SIGSEGV, 12), "\nthread 'm::");
}

void* overflow_with_crash_stack(void*) {
  set_current_thread_name("m::recurses");
  // Must exist before the recursion: a handler cannot run on an exhausted stack.
  CrashStack crash_stack;
  velk::test_support::exhaust_stack();
  return nullptr;
}

TEST(CrashReportDeathTest, AStackOverflowOnACheckThreadIsReported) {
  EXPECT_EXIT(
      {
        install_crash_reports();
        pthread_t thread;
        pthread_create(&thread, nullptr, overflow_with_crash_stack, nullptr);
        pthread_join(thread, nullptr);
      },
      testing::KilledBySignal(SIGSEGV),
      "\nthread 'm::recurses' \\([0-9]+\\) crashed with signal SIGSEGV");
}

}  // namespace
}  // namespace velk
