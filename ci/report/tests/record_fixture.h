#pragma once

#include "ci/model/run_records.h"

namespace velk::ci::testing {

// A record that ran for `millis` from the run's start. Its name views `name`, which outlives it
// (the tests name their checks with literals).
inline CheckRecord record(std::size_t index, std::string_view name, CheckOutcome outcome,
                          std::string message = "", std::string output = "", long millis = 0) {
  CheckRecord r;
  r.index = index;
  r.name = name;
  r.outcome = outcome;
  r.message = std::move(message);
  r.output = std::move(output);
  r.started = Clock::time_point{};
  r.finished = r.started + std::chrono::milliseconds(millis);
  r.file = "src/checks.cpp";
  r.line = 10 + index;
  return r;
}

// Records of a run that started at the epoch on both clocks and took 1.5 s.
inline RunRecords run(std::vector<CheckRecord> checks, unsigned repetitions = 1) {
  RunRecords records;
  records.suite = "velk-fixture-faults";
  records.start = Clock::time_point{};
  records.end = records.start + std::chrono::milliseconds(1500);
  records.repetitions = repetitions;
  records.checks = std::move(checks);
  records.processes.resize(2);
  return records;
}

}  // namespace velk::ci::testing
