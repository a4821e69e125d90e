#include "ci/supervise/supervisor.h"

#include "ci/supervise/name_index.h"
#include "ci/supervise/repetition.h"

namespace velk::ci {

RunRecords supervise(const SupervisorSettings& settings, const std::vector<ListingEntry>& checks,
                     RunObserver& observer, RunnerLauncher& launcher) {
  RunRecords records;
  records.suite = settings.suite;
  records.shard = settings.shard;
  records.shuffle_seed = settings.shuffle_seed;
  records.wall_start = std::chrono::system_clock::now();
  records.start = Clock::now();
  records.repetitions = settings.repeat;
  records.checks.reserve(checks.size() * settings.repeat);
  observer.run_started(checks.size(), settings.repeat);
  const NameIndex index(checks);
  for (unsigned number = 0; number < settings.repeat && records.stopped.empty(); ++number) {
    Repetition(settings, checks, index, number, records, observer, launcher).run();
  }
  records.end = Clock::now();
  return records;
}

}  // namespace velk::ci
