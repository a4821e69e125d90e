#pragma once

#include "ci/model/run_records.h"

namespace velk::ci {

// A report written once the run is over (also after crashes and timeouts), from the records
// alone. Returns false when it could not be written; the writer has said why on standard error.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual bool write(const RunRecords& records) = 0;
};

}  // namespace velk::ci
