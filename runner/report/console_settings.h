#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include "runner/options/run_options.h"

namespace velk {

// What a console writer is told about its run, decided once before the writer is made. A listing
// writer gets the defaults: no colour, no fill, one thread, no time limits.
struct ConsoleSettings {
  bool use_color = false;
  // Width to which right-filled names (benchmarks) are padded in a check's line head.
  std::size_t name_width = 0;
  // Several checks may run at once, so a line head can only be written together with its result.
  bool multithreaded = false;
  // Show the captured output of passing checks in a "successes" section at the end.
  bool show_output = false;
  // Present when the run measures execution times; the detailed writer then annotates results.
  std::optional<TimeLimits> time_limits = std::nullopt;
  // The long-running warning time that the scheduler uses; the warning line names it.
  std::chrono::seconds still_running_after{60};
};

}  // namespace velk
