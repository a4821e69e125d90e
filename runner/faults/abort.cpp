#include "runner/faults/abort.h"

#include <cxxabi.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "runner/faults/backtrace.h"
#include "runner/faults/capture.h"
#include "runner/faults/context_lines.h"
#include "runner/faults/skip_request.h"
#include "runner/platform/thread_name.h"
#include "text/fd_write.h"

namespace velk {
namespace {

// Serialises fault reports across threads; an uncatchable abort keeps it for the rest of the
// process so that nothing else reaches standard error while the process ends.
std::mutex g_report_mutex;
std::atomic<bool> g_first_report{true};
std::atomic<bool> g_abort_hook{false};
// Where the last abort of this thread happened, for the report of an abort that ends in
// std::terminate after it was thrown.
thread_local std::string t_last_abort_location;

// Fault reports have nowhere else to go when the descriptor fails.
void write_best_effort(int fd, std::string_view bytes) {
  static_cast<void>(write_fully(fd, bytes));
}

std::string compose_report(std::string_view message, std::string_view location, bool full) {
  std::string report;
  report.reserve(512);
  report += "\nthread '";
  report += current_thread_name();
  report += "' (";
  report += std::to_string(current_thread_os_id());
  report += ") panicked at ";
  report += location;
  report += ":\n";
  report += message;
  report += '\n';
  append_context_lines(report);
  const BacktraceStyle style = full ? BacktraceStyle::Full : backtrace_style_from_environment();
  if (style == BacktraceStyle::Off) {
    if (g_first_report.exchange(false)) {
      report += "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n";
    }
  } else {
    report += capture_backtrace(style);
  }
  return report;
}

std::string demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

// The demangled type of the exception being handled.
std::string current_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  return type != nullptr ? demangle(type->name()) : "<unknown>";
}

// The message of the exception being handled, with whether the fault report for it was already
// written (an Abort writes its report before it is thrown).
struct InFlight {
  AbortMessage message;
  bool reported = false;
  std::string location;  // where it was raised, when the exception knows
};

InFlight in_flight_exception() {
  try {
    throw;
  } catch (const Abort& abort) {
    return {{abort.message(), {}, true}, true, {}};
  } catch (const SkipRequest& skip) {
    // The check's own thread catches a skip before it gets here.
    return {{misplaced_skip_text(skip), {}, true}, false, skip.location()};
  } catch (const std::exception& error) {
    if (const char* what = error.what()) return {{what, {}, true}, false, {}};
    // Nothing to make a text of: said as much, with the type that gives no text.
    return {{"aborted with an exception of type `" + current_type_name() + "` whose what() is null",
             {},
             true},
            false,
            {}};
  } catch (...) {
    return {{{}, current_type_name(), false}, false, {}};
  }
}

// The end of an abort that cannot be caught: with the hook in force, first the output the thread
// had captured so far, so it is not lost with the thread; then the report; then the abort signal.
// An abort raised while another is unwinding gets a full backtrace whatever the setting: the
// report has to explain two aborts at once.
[[noreturn]] void end_uncatchable(std::string_view message, std::string_view location,
                                  bool full_backtrace) {
  g_report_mutex.lock();  // never released: the process is ending
  if (g_abort_hook.load()) {
    if (CaptureBuffer* buffer = thread_capture()) {
      set_thread_capture(nullptr);
      write_best_effort(1, buffer->final_view());
    }
  }
  std::string report = compose_report(message, location, full_backtrace);
  if (CaptureBuffer* buffer = thread_capture()) {
    buffer->append(report);
  } else {
    write_best_effort(2, report);
  }
  // The report above says why; the crash report would only repeat it.
  std::signal(SIGABRT, SIG_DFL);
  std::abort();
}

[[noreturn]] void on_terminate() {
  std::string message = "the process ended without an exception to report";
  std::string location =
      t_last_abort_location.empty() ? std::string("<unknown>") : t_last_abort_location;
  if (std::current_exception()) {
    InFlight flight = in_flight_exception();
    message = flight.reported ? "aborted inside a function that must not be left by an abort: " +
                                    abort_text(flight.message)
                              : abort_text(flight.message);
    if (!flight.location.empty()) location = std::move(flight.location);
  }
  end_uncatchable(message, location, false);
}

// Exceptions that escape where they cannot be caught end in std::terminate; they still get a
// fault report, and with the hook in force the output their thread had captured.
[[maybe_unused]] const bool g_terminate_reported = (std::set_terminate(on_terminate), true);

}  // namespace

std::string abort_text(const AbortMessage& message) {
  return message.is_text ? message.text
                         : "aborted with a value of type `" + message.type_name + "`";
}

std::string format_location(const SourceLocation& location) {
  return std::string(location.file_name()) + ":" + std::to_string(location.line()) + ":" +
         std::to_string(location.column());
}

void write_fault_report(std::string_view message, std::string_view location,
                        bool force_full_backtrace) {
  std::lock_guard lock(g_report_mutex);
  const std::string report = compose_report(message, location, force_full_backtrace);
  if (CaptureBuffer* buffer = thread_capture()) {
    buffer->append(report);
  } else {
    write_best_effort(2, report);
  }
}

void abort(TextRef text, SourceLocation location) {
  const std::string_view message = text;
  const std::string where = format_location(location);
  if (std::uncaught_exceptions() > 0) end_uncatchable(message, where, true);
  t_last_abort_location = where;
  write_fault_report(message, where);
  throw Abort(std::string(message));
}

AbortMessage current_exception_message(std::string_view report_location) {
  InFlight flight = in_flight_exception();
  if (!flight.reported) {
    write_fault_report(abort_text(flight.message),
                       flight.location.empty() ? report_location : flight.location);
  }
  return flight.message;
}

void write_out_of_memory_report() noexcept {
  constexpr std::string_view kMessage = "memory allocation failed";
  try {
    write_fault_report(kMessage, "<unknown>");
  } catch (...) {
    write_best_effort(2, "\nthread '");
    write_best_effort(2, current_thread_name_view());
    write_best_effort(2, "' panicked at <unknown>:\n");
    write_best_effort(2, kMessage);
    write_best_effort(2, "\n");
  }
}

void install_abort_hook() { g_abort_hook.store(true); }

void remove_abort_hook() { g_abort_hook.store(false); }

}  // namespace velk
