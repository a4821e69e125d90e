/*
 * Settles how many checks run at once, taking the first value found among option, callback and CPU
 * affinity mask.
 */
#include "runner/run/thread_count.h"

#include <sched.h>

namespace velk {
namespace {

std::optional<std::size_t> available_parallelism() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The mask holds the CPUs the caller may run on, possibly fewer than the machine has.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::nullopt;
  const int count = CPU_COUNT(&set);
  if (count <= 0) return std::nullopt;
  return static_cast<std::size_t>(count);
}

}  // namespace

std::size_t resolve_thread_count(const RunOptions& options,
                                 const std::function<std::optional<std::size_t>()>& read_variable) {
  if (options.test_threads) return *options.test_threads;
  // Calling an empty std::function would throw.
  if (read_variable) {
    if (std::optional<std::size_t> from_variable = read_variable()) return *from_variable;
  }
  return available_parallelism().value_or(1);
}

}  // namespace velk
