/*
 * Builds the text fragments of a compact report as plain strings, leaving colour and writing to
 * the caller.
 */
#include "runner/report/terse_text.h"

namespace velk {

std::string progress_count(std::size_t done, std::size_t total) {
  return " " + std::to_string(done) + "/" + std::to_string(total) + "\n";
}

std::string failure_line_head(const TestDescriptor& check) {
  return std::string(check.name) + " --- ";
}

std::optional<std::string> single_ignored_note(std::size_t total_checks,
                                               const RunCounters& counters) {
  // The total alone is not enough: a single check that ran leaves `ignores` empty, and `front()`
  // on an empty list is undefined.
  if (total_checks != 1 || counters.ignores.size() != 1) return std::nullopt;
  const TestDescriptor& check = counters.ignores.front().descriptor;
  if (!check.ignore_message) return std::nullopt;
  return "test: " + std::string(check.name) +
         ", ignore_message: " + std::string(*check.ignore_message) + "\n\n";
}

}  // namespace velk
