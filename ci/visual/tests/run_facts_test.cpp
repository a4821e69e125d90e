/*
 * Pins what is derived from a run's records: the number of threads, the wall time and the incident
 * lines. The checks build small runs with the sample helpers, add process records, runner faults
 * and a stop text where needed, and compare the derived values with the expected ones.
 */
#include "ci/visual/run_facts.h"

#include <velk/velk.h>

#include <string>
#include <vector>

#include "ci/visual/tests/sample_runs.h"

namespace velk::visual {
namespace {

// The count is the highest slot of a check that ran, plus one: slots 0 and 2 give 3 although slot
// 1 is unused. Slots 5 and 7 belong to checks that did not run, so they do not raise it.
VELK_CHECK("ci::visual::run_facts::threads_are_the_slots_of_checks_that_ran") {
  expect_eq(threads_seen(RunRecords{}), 0u);
  expect_eq(threads_seen(run_of({
                check_at("a", CheckOutcome::Passed, 0, 1, "", "", 0),
                check_at("b", CheckOutcome::Crashed, 0, 1, "", "", 2),
                check_at("c", CheckOutcome::Ignored, 0, 0, "", "", 5),
                check_at("d", CheckOutcome::NotRun, 0, 0, "", "", 7),
            })),
            3u);
}

VELK_CHECK(
    "ci::visual::run_facts::incidents_are_processes_that_did_not_finish_runner_faults_and_the_"
    "stop") {
  RunRecords run = run_of({}, 1.5);
  using ci::ProcessEnd;
  // Processes are numbered from 0 here and from 1 in the text. The one that finished gets no line
  // from this list but still counts in "of 5".
  run.processes = {
      {0, 6, {}, {}, ProcessEnd::Ended, "killed by signal SIGSEGV"},
      {1, 1, {}, {}, ProcessEnd::Finished, ""},
      {2, 2, {}, {}, ProcessEnd::CouldNotStart, "No such file or directory"},
      {3, 2, {}, {}, ProcessEnd::OutOfTime, "the test's time limit was near"},
      {4, 1, {}, {}, ProcessEnd::Interrupted, "SIGTERM"},
  };
  // Incident lines keep a fixed order: processes first, then faults, then the stop.
  run.runner_faults = {{1, {}, "exited with status 3 after its last result", ""}};
  run.stopped = "velk-ci was interrupted by SIGTERM";
  expect_float_eq(wall_seconds(run), 1.5);
  expect_eq(incidents(run),
            std::vector<std::string>{
                "runner process 1 of 5 (6 checks asked) killed by signal SIGSEGV",
                "runner process 3 of 5 (2 checks asked) could not start: No such file or directory",
                "runner process 4 of 5 (2 checks asked) killed: the test's time limit was near",
                "runner process 5 of 5 (1 check asked) killed: velk-ci was interrupted by SIGTERM",
                "runner process 2: exited with status 3 after its last result",
                "run stopped: velk-ci was interrupted by SIGTERM",
            });
}

}  // namespace
}  // namespace velk::visual
