#include "runner/faults/crash_report.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <string_view>

#include "runner/faults/capture.h"
#include "runner/faults/context_lines.h"
#include "runner/faults/forked_child.h"
#include "runner/platform/thread_name.h"
#include "text/fd_write.h"

// Everything below that runs in the signal handler is async-signal-safe: it reads thread-locals,
// formats into buffers on the stack and calls write, sigaction and raise. Nothing allocates and no
// lock is waited for.

namespace velk {
namespace {

struct CrashSignal {
  int number;
  const char* name;
  const char* description;
};

constexpr CrashSignal kCrashSignals[] = {
    {SIGSEGV, "SIGSEGV", "invalid memory reference"},
    {SIGBUS, "SIGBUS", "bus error"},
    {SIGFPE, "SIGFPE", "arithmetic error"},
    {SIGILL, "SIGILL", "illegal instruction"},
    {SIGABRT, "SIGABRT", "aborted"},
};

const CrashSignal* find_signal(int number) {
  for (const CrashSignal& signal : kCrashSignals) {
    if (signal.number == number) return &signal;
  }
  return nullptr;
}

// Appends to a fixed buffer, cutting what does not fit.
class FixedText {
 public:
  FixedText(char* out, std::size_t size) : out_(out), size_(size) {}
  FixedText& operator<<(std::string_view text) {
    const std::size_t n = std::min(text.size(), size_ - length_);
    std::memcpy(out_ + length_, text.data(), n);
    length_ += n;
    return *this;
  }
  FixedText& operator<<(long value) {
    char digits[24];
    char* end = std::end(digits);
    char* p = end;
    const bool negative = value < 0;
    unsigned long magnitude =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
      *--p = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    if (negative) *--p = '-';
    return *this << std::string_view(p, static_cast<std::size_t>(end - p));
  }
  std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

// One thread reports; a second thread crashing meanwhile waits for the process to end, so that
// two reports never interleave.
std::atomic<bool> g_reporting{false};

void on_crash(int number, siginfo_t*, void*) {
  // A child that a check forked crashes as any process does: its parent reads the signal from
  // its status, and a report in the runner's words would read as the runner's own crash.
  if (!in_forked_child()) {
    if (g_reporting.exchange(true)) {
      while (true) pause();
    }
    if (CaptureBuffer* buffer = thread_capture()) {
      static_cast<void>(write_fully(1, buffer->final_view()));
    }
    char report[1024];
    const std::string_view name = crash_thread_name_view();
    const std::size_t length = format_crash_report(report, sizeof report, name.data(), name.size(),
                                                   current_thread_os_id(), number);
    static_cast<void>(write_fully(2, std::string_view(report, length)));
    // The VELK_CONTEXT lines of the crashing thread, in the fixed buffer: the report is done.
    const std::size_t context_length = format_crash_context_lines(report, sizeof report);
    static_cast<void>(write_fully(2, std::string_view(report, context_length)));
  }
  // Back to the default action: raised now, the signal is delivered as soon as the handler
  // returns (a faulting instruction would also simply fault again).
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(number, &default_action, nullptr);
  raise(number);
}

}  // namespace

std::size_t format_crash_report(char* out, std::size_t size, const char* thread_name,
                                std::size_t name_length, long thread_id, int signal) {
  FixedText text(out, size);
  text << "\nthread '" << std::string_view(thread_name, name_length) << "' (" << thread_id
       << ") crashed with signal ";
  if (const CrashSignal* known = find_signal(signal)) {
    text << known->name << " (" << known->description << ")";
  } else {
    text << static_cast<long>(signal);
  }
  text << "\n";
  return text.length();
}

void install_crash_reports() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const CrashSignal& signal : kCrashSignals) sigaction(signal.number, &action, nullptr);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace velk
