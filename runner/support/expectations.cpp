/*
 * Reports failed expectations without ending the check: the text is composed, written as a fault
 * report, then recorded in the thread's check context.
 */
#include "runner/support/expectations.h"

#include <string>

#include "runner/support/abort.h"
#include "runner/support/check_context.h"
#include "runner/support/expectation_text.h"
#include "runner/support/failed_expectation.h"

namespace velk {

// Returns normally so the check can go on. Outside a check the context is null, and the report is
// still written but nothing is recorded.
void report_failed_expectation(std::string_view message, const SourceLocation& location) {
  write_fault_report(message, format_location(location));
  if (CheckContext* context = thread_check_context()) context->record_failed_expectation(message);
}

namespace detail {

void note_failed_comparison(TextRef op, TextRef custom_message, TextRef left, TextRef right,
                            const SourceLocation& location) {
  report_failed_expectation(failed_comparison_text(op, custom_message, left, right), location);
}

void note_failed_expectation(TextRef custom_message, const SourceLocation& location) {
  report_failed_expectation(failed_expectation_text(custom_message), location);
}

}  // namespace detail
}  // namespace velk
