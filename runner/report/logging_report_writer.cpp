/*
 * Passes listed entries and results to both the wrapped writer and the log; if the first call
 * throws, the second is not made.
 */
#include "runner/report/logging_report_writer.h"

namespace velk {

void LoggingReportWriter::check_listed(const TestDescriptor& check, std::string_view kind_word) {
  inner_.check_listed(check, kind_word);
  if (log_ != nullptr) log_->log_listed(check, kind_word);
}

void LoggingReportWriter::check_finished(const CheckResult& result, const RunCounters& counters) {
  if (log_ != nullptr) log_->log_result(result);
  inner_.check_finished(result, counters);
}

}  // namespace velk
