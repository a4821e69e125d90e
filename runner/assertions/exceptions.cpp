/*
 * Turns the outcome of an exception check into a failure. Each report_ function words what
 * happened and hands it to report, which aborts for an assertion and records a failed expectation
 * otherwise. report_thrown_instead and report_message_lacks read the exception being handled, so
 * they belong inside a catch handler.
 */
#include "velk/exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "runner/assertions/exception_text.h"
#include "runner/assertions/expectation_text.h"
#include "runner/assertions/failed_expectation.h"
#include "runner/faults/abort.h"
#include "runner/faults/forced_unwind.h"

namespace velk::detail {
namespace {

// The demangled type of the exception being handled.
std::string handled_type_name() {
  const std::type_info* type = abi::__cxa_current_exception_type();
  // Null means there is no type to name, as when no exception is being handled.
  if (type == nullptr) return "<unknown>";
  int status = 0;
  // __cxa_demangle allocates its result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

void report(bool assertion, std::string_view expected_type, std::string_view happened,
            const SourceLocation& location) {
  // Built with the assertion's wording in both cases; expectation_message then swaps the leading
  // word.
  const std::string message = exception_failure_text(expected_type, happened);
  if (assertion) abort(message, location);
  report_failed_expectation(expectation_message(message), location);
}

// What the handler in force handles, in words; an Abort and the unwinding that ends a thread
// are let go on instead.
std::string describe_handled_exception() {
  // Comes before the catch (...) below, which would otherwise describe the unwinding as a thrown
  // value.
  if (handling_forced_unwind()) throw;
  try {
    throw;
  } catch (const Abort&) {
    // An assertion that failed inside the tested code keeps its own message this way.
    throw;
  } catch (const std::exception& error) {
    return thrown_exception_text(handled_type_name(), error.what());
  } catch (...) {
    return thrown_value_text(handled_type_name());
  }
}

}  // namespace

void report_thrown_instead(bool assertion, TextRef expected_type, const SourceLocation& location) {
  report(assertion, expected_type, describe_handled_exception(), location);
}

void report_nothing_thrown(bool assertion, TextRef expected_type, const SourceLocation& location) {
  report(assertion, expected_type, "nothing was thrown", location);
}

void report_message_lacks(bool assertion, TextRef expected_type, const char* what, TextRef text,
                          const SourceLocation& location) {
  report(assertion, expected_type,
         lacking_text(thrown_exception_text(handled_type_name(), what), text), location);
}

bool message_contains(const char* what, TextRef text) {
  // A null what contains nothing, not even an empty text.
  return what != nullptr && std::string_view(what).find(text) != std::string_view::npos;
}

}  // namespace velk::detail
