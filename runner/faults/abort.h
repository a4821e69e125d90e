#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "velk/detail/check_abort.h"
#include "velk/detail/source_location.h"

namespace velk {

// What an abort carries to the code that catches it: a text message, or for a thrown value that is
// not text, the name of its type.
struct AbortMessage {
  std::string text;       // the message, when `is_text`
  std::string type_name;  // demangled type of the thrown value, when not `is_text`
  bool is_text = true;
};

// The text a fault report shows for `message`: its text, or for a value that is not text, what
// type it was.
std::string abort_text(const AbortMessage& message);

// Thrown by `abort` after the runtime fault report has been written. It deliberately does not
// derive from std::exception, so that a check's own `catch (const std::exception&)` does not
// swallow an assertion failure.
class Abort {
 public:
  explicit Abort(std::string message) : message_(std::move(message)) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// Writes the runtime fault report of an abort on the calling thread: to the thread's capture
// buffer when it has one, else to standard error. `location` is "file:line:column".
void write_fault_report(std::string_view message, std::string_view location,
                        bool force_full_backtrace = false);

// The fault report's location text for a source position.
std::string format_location(const SourceLocation& location);

// Turns the exception that is being handled into an abort message. An Abort gives its text, a
// std::exception its what(), anything else its demangled type name. For exceptions other than
// Abort the fault report has not been written yet; `report_location` is used to write it.
AbortMessage current_exception_message(std::string_view report_location);

// The runtime fault report of memory exhaustion on the calling thread. When not even the report
// can be composed, a fixed text that needs no memory is written instead.
void write_out_of_memory_report() noexcept;

// While installed (the run with capture on), an abort that cannot be caught first writes the
// capture buffer of its thread to standard output, then the fault report, then raises the abort
// signal. Installation is process-wide.
void install_abort_hook();
void remove_abort_hook();

}  // namespace velk
