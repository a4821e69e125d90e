#pragma once

#include <string>

#include "ci/report/record_writer.h"

namespace velk::ci {

// Writes `junit_document` to the path given (see write_report_file: a regular file is replaced
// whole, so that a CI tool never reads half a document).
class JunitFile : public RecordWriter {
 public:
  explicit JunitFile(std::string path) : path_(std::move(path)) {}
  bool write(const RunRecords& records) override;

 private:
  std::string path_;
};

}  // namespace velk::ci
