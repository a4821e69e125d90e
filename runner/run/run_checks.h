#pragma once

#include <chrono>
#include <cstddef>

#include "runner/options/run_options.h"
#include "runner/platform/check_thread.h"
#include "runner/run/report_writer.h"
#include "velk/detail/registry_view.h"

namespace velk {

// How checks are run, beyond the options: decided by the entry once per run.
struct RunContext {
  std::size_t thread_count = 1;  // from resolve_thread_count
  std::size_t stack_size = 2 * 1024 * 1024;
  std::chrono::nanoseconds long_running_after = std::chrono::seconds(60);
  CreateThreadFn create_thread = pthread_create;
};

struct RunVerdict {
  bool passed = false;
  // Checks that fail-fast left running; their threads still exist when the run returns.
  std::size_t abandoned = 0;
};

// Selects, orders and runs the checks, reporting every event to `writer` in order. An
// OutputError of the writer ends the run at once and propagates; checks still running then are
// left to their threads (see checks_left_running).
RunVerdict run_checks(const RunOptions& options, const RegistryView& registry, ReportWriter& writer,
                      const RunContext& context);

// Whether a run returned or ended with checks still running on their threads. The process must
// then end without running static destructors (std::_Exit), which would pull the output machinery
// out from under them.
bool checks_left_running();

// Lists the selected entries through `writer`; nothing is run.
void list_checks(const RunOptions& options, const RegistryView& registry, ReportWriter& writer);

}  // namespace velk
