/*
 * Each writer renders the records to a string and returns what write_report_file reports; the last
 * argument names the document being written.
 */
#include "ci/report/visual_files.h"

#include "ci/report/report_file.h"
#include "ci/visual/html_report.h"
#include "ci/visual/trace_writer.h"

namespace velk::ci {

bool HtmlReportFile::write(const RunRecords& records) {
  return write_report_file(path_, visual::write_html_report(records), "the HTML report");
}

bool TraceFile::write(const RunRecords& records) {
  return write_report_file(path_, visual::write_trace(records), "the trace");
}

}  // namespace velk::ci
