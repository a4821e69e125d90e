/*
 * Reports a failed expectation and counts it against the thread's check. note_failed swaps the
 * assertion's wording for the expectation's, then report_failed_expectation writes the report
 * first and records the same message second.
 */
#include "velk/expectations.h"

#include <string>

#include "runner/assertions/expectation_text.h"
#include "runner/assertions/failed_expectation.h"
#include "runner/faults/abort.h"
#include "runner/faults/check_context.h"

namespace velk {

void report_failed_expectation(std::string_view message, const SourceLocation& location) {
  write_fault_report(message, format_location(location));
  if (CheckContext* context = thread_check_context()) context->record_failed_expectation(message);
}

namespace detail {

void note_failed(TextRef assertion_message, const SourceLocation& location) {
  report_failed_expectation(expectation_message(assertion_message), location);
}

}  // namespace detail
}  // namespace velk
