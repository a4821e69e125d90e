#pragma once

#include <string>

#include "ci/report/record_writer.h"

namespace velk::ci {

// The HTML report of a run (--html PATH), written once the run is over, crashes and timeouts
// included, from the records gathered so far.
class HtmlReportFile : public RecordWriter {
 public:
  explicit HtmlReportFile(std::string path) : path_(std::move(path)) {}
  bool write(const RunRecords& records) override;

 private:
  std::string path_;
};

// The run's timeline as a Trace Event file (--trace PATH), for trace viewers.
class TraceFile : public RecordWriter {
 public:
  explicit TraceFile(std::string path) : path_(std::move(path)) {}
  bool write(const RunRecords& records) override;

 private:
  std::string path_;
};

}  // namespace velk::ci
