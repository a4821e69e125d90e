#pragma once

#include <string>

#include "ci/report/record_writer.h"

namespace velk::ci {

// Writes `junit_document` to a file, replacing it whole: written beside it first, then renamed,
// so that a CI tool never reads half a document.
class JunitFile : public RecordWriter {
 public:
  explicit JunitFile(std::string path) : path_(std::move(path)) {}
  bool write(const RunRecords& records) override;

 private:
  std::string path_;
};

}  // namespace velk::ci
