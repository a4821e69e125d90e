/*
 * Puts together the summary of a run from its counters. It goes out in three writes because only
 * the verdict in the middle is coloured.
 */
#include "runner/report/run_summary.h"

#include "runner/report/result_word.h"
#include "runner/report/time_text.h"

namespace velk {

std::string summary_counts(const RunCounters& counters) {
  // Starts with a full stop because it continues the verdict, as in "test result: ok. 3 passed; 0
  // failed". Counts of zero are written too, so the fields keep their places.
  std::string text = ". " + std::to_string(counters.passed) + " passed; " +
                     std::to_string(counters.failed) + " failed; " +
                     std::to_string(counters.ignored) + " ignored; " +
                     std::to_string(counters.measured) + " measured; " +
                     std::to_string(counters.filtered_out) + " filtered out";
  if (counters.elapsed) text += "; finished in " + fixed_seconds(*counters.elapsed, 2) + "s";
  text += "\n\n";
  return text;
}

void write_run_summary(ConsoleOutput& out, const RunCounters& counters, bool use_color) {
  out.write_text("\ntest result: ");
  const ColoredWord verdict = verdict_word(counters.run_passed());
  out.write_colored(verdict.text, verdict.color, use_color);
  out.write_text(summary_counts(counters));
}

}  // namespace velk
