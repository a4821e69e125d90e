#pragma once

#include <string>

#include "ci/report/record_writer.h"
#include "ci/report/visual_input.h"

namespace velk::ci {

// The HTML report of a run (--html PATH), written once the run is over, crashes and timeouts
// included, from the records gathered so far.
class HtmlReportFile : public RecordWriter {
 public:
  HtmlReportFile(std::string path, VisualFacts facts)
      : path_(std::move(path)), facts_(std::move(facts)) {}
  bool write(const RunRecords& records) override;

 private:
  std::string path_;
  VisualFacts facts_;
};

// The run's timeline as a Trace Event file (--trace PATH), for trace viewers.
class TraceFile : public RecordWriter {
 public:
  TraceFile(std::string path, VisualFacts facts)
      : path_(std::move(path)), facts_(std::move(facts)) {}
  bool write(const RunRecords& records) override;

 private:
  std::string path_;
  VisualFacts facts_;
};

}  // namespace velk::ci
