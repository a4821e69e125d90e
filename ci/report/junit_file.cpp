/*
 * Renders the records as JUnit XML and returns whether write_report_file could store it.
 */
#include "ci/report/junit_file.h"

#include "ci/report/junit_document.h"
#include "ci/report/report_file.h"

namespace velk::ci {

bool JunitFile::write(const RunRecords& records) {
  return write_report_file(path_, junit_document(records), "the JUnit document");
}

}  // namespace velk::ci
