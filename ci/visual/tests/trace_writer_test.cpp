/*
 * Compares the written trace with exact text, so a change in key order, line breaks or number
 * format shows up here. One run mixes outcomes, invalid bytes and a check that ends before it
 * starts; an empty run shows what remains when there is nothing to report; the last check looks at
 * fractions of a microsecond.
 */
#include "ci/visual/trace_writer.h"

#include <velk/velk.h>

#include <chrono>
#include <string>

#include "ci/visual/tests/sample_runs.h"

namespace velk::visual {
namespace {

// The passed check's message and both outputs must stay out of the trace, and the ignored check
// gets no event. "a::three" ends 0.1 ms before it starts and is written with a duration of 0, not
// a negative one. It shares thread 1 with "a::one", which ends at the moment it starts. Each
// invalid byte becomes one replacement character, and the "(" after \xC3 survives.
VELK_CHECK("ci::visual::trace_writer::small_run_exactly") {
  RunRecords run = run_of(
      {
          check_at("a::one", CheckOutcome::Passed, 0.000001, 0.0015, "not shown", "not shown", 0),
          check_at("a::\"two\"\t\xFF", CheckOutcome::Crashed, 0.0005, 0.0025, "bad\n\xC3(",
                   "output", 1),
          check_at("a::skipped", CheckOutcome::Ignored, 0.001, 0.001),
          check_at("a::three", CheckOutcome::TimedOut, 0.0015, 0.0014),
      },
      0.0025);
  run.shuffle_seed = 18446744073709551615u;
  run.shard = {0, 2};
  run.stopped = "RUNNER \"crashed\"";
  expect_eq(write_trace(run),
            "{\"traceEvents\":[\n"
            R"({"name":"process_name","ph":"M","pid":1,"tid":0,"args":{"name":"test run"}},)"
            "\n"
            R"({"name":"thread_name","ph":"M","pid":1,"tid":1,"args":{"name":"slot 1"}},)"
            "\n"
            R"({"name":"thread_name","ph":"M","pid":1,"tid":2,"args":{"name":"slot 2"}},)"
            "\n"
            R"({"name":"a::one","cat":"check","ph":"X","ts":1,"dur":1499,"pid":1,"tid":1,)"
            R"("args":{"outcome":"passed"}},)"
            "\n"
            R"({"name":"a::\"two\"\t�","cat":"check","ph":"X","ts":500,"dur":2000,"pid":1,)"
            R"("tid":2,"args":{"outcome":"crashed","message":"bad\n�("}},)"
            "\n"
            R"({"name":"a::three","cat":"check","ph":"X","ts":1500,"dur":0,"pid":1,"tid":1,)"
            R"("args":{"outcome":"timed out"}})"
            "\n],\n\"displayTimeUnit\":\"ms\",\n"
            R"("otherData":{"wall_seconds":0.0025,"threads":2,"lanes":2,"shard_index":0,)"
            R"("shard_total":2,"shuffle_seed":"18446744073709551615",)"
            R"("incidents":["run stopped: RUNNER \"crashed\""]}})"
            "\n");
}

// A default run has no seed, no shard and no incidents, and their keys are left out instead of
// being written as null or empty.
VELK_CHECK("ci::visual::trace_writer::empty_run") {
  expect_eq(write_trace(RunRecords{}),
            "{\"traceEvents\":[\n"
            R"({"name":"process_name","ph":"M","pid":1,"tid":0,"args":{"name":"test run"}})"
            "\n],\n\"displayTimeUnit\":\"ms\",\n"
            R"("otherData":{"wall_seconds":0,"threads":0,"lanes":0}})"
            "\n");
}

VELK_CHECK("ci::visual::trace_writer::sub_microsecond_times_keep_their_nanoseconds") {
  CheckRecord check = check_at("x", CheckOutcome::Passed, 1, 1);
  // Added as whole nanoseconds, so the 1234 does not pass through a double in seconds first. The
  // run's wall time is 0 here, and the expected duration shows that a check is not cut off at the
  // end of the run.
  check.finished += std::chrono::nanoseconds(1234);
  const std::string trace = write_trace(run_of({check}));
  expect_contains(trace, "\"ts\":1000000,\"dur\":1.234,");
}

}  // namespace
}  // namespace velk::visual
