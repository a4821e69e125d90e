/*
 * Serialises a run as trace JSON by appending to one string. Lanes are assigned first; their
 * numbers then name the threads and place each check's event on one of them, so both loops must
 * use the same lane + 1. The summary object follows the event array. Text from the run goes
 * through append_string, while fixed keys and words are written directly.
 */
#include "ci/visual/trace_writer.h"

#include <algorithm>

#include "ci/visual/lanes.h"
#include "ci/visual/number_text.h"
#include "ci/visual/run_facts.h"
#include "text/json_escape.h"
#include "text/utf8.h"

namespace velk::visual {
namespace {

// Invalid UTF-8 is replaced before escaping, so the escaper gets well-formed text.
void append_string(std::string& out, std::string_view bytes) {
  out += '"';
  append_json_escaped(out, utf8_lossy(bytes));
  out += '"';
}

// Three decimals of a microsecond are whole nanoseconds. A negative time is written as 0.
void append_microseconds(std::string& out, double seconds) {
  append_rounded(out, std::max(seconds, 0.0) * 1e6, 3);
}

void append_other_data(std::string& out, const RunRecords& run, int lanes) {
  out += "\"otherData\":{\"wall_seconds\":";
  append_rounded(out, wall_seconds(run), 6);
  out += ",\"threads\":";
  out += std::to_string(threads_seen(run));
  out += ",\"lanes\":";
  out += std::to_string(lanes);
  // A total of 1 means the run was not split, and the shard keys are left out.
  if (run.shard.total > 1) {
    out += ",\"shard_index\":";
    out += std::to_string(run.shard.index);
    out += ",\"shard_total\":";
    out += std::to_string(run.shard.total);
  }
  if (run.shuffle_seed) {
    // As a string: a 64-bit seed does not survive readers that hold numbers as doubles.
    out += ",\"shuffle_seed\":\"";
    out += std::to_string(*run.shuffle_seed);
    out += '"';
  }
  if (const std::vector<std::string> found = incidents(run); !found.empty()) {
    out += ",\"incidents\":[";
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i) out += ',';
      append_string(out, found[i]);
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

std::string write_trace(const RunRecords& run) {
  const LaneAssignment lanes = assign_lanes(run);
  std::string out;
  out.reserve(256 + run.checks.size() * 128);
  out += "{\"traceEvents\":[\n";
  // This event is always present, so every later one can begin with a comma and no trailing comma
  // is left, even for an empty run.
  out += R"({"name":"process_name","ph":"M","pid":1,"tid":0,"args":{"name":"test run"}})";
  // Thread ids count from 1: some viewers take thread 0 for the process's idle thread.
  for (int lane = 0; lane < lanes.lane_count; ++lane) {
    out += ",\n{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":1,\"tid\":";
    out += std::to_string(lane + 1);
    out += ",\"args\":{\"name\":\"slot ";
    out += std::to_string(lane + 1);
    out += "\"}}";
  }
  for (std::size_t i = 0; i < run.checks.size(); ++i) {
    if (lanes.lane_of[i] == kNoLane) continue;
    const CheckRecord& check = run.checks[i];
    const double start = start_seconds(run, check);
    out += ",\n{\"name\":";
    append_string(out, shown_name(run, check));
    out += ",\"cat\":\"check\",\"ph\":\"X\",\"ts\":";
    append_microseconds(out, start);
    out += ",\"dur\":";
    // The start is clamped here just as it is for "ts". A check from -0.002 s to 0.005 s gets ts 0
    // and dur 5000; with the raw start, dur would be 7000 and the bar would end too late.
    append_microseconds(out, drawn_end(run, check) - std::max(start, 0.0));
    out += ",\"pid\":1,\"tid\":";
    out += std::to_string(lanes.lane_of[i] + 1);
    out += ",\"args\":{\"outcome\":\"";
    out += shown_word(check.outcome);
    out += '"';
    // A check that did not fail may carry a message too, but it is not written.
    if (ci::failed_while_running(check.outcome) && !check.message.empty()) {
      out += ",\"message\":";
      append_string(out, check.message);
    }
    out += "}}";
  }
  out += "\n],\n\"displayTimeUnit\":\"ms\",\n";
  append_other_data(out, run, lanes.lane_count);
  // Closes the outer object; append_other_data has already closed its own.
  out += "}\n";
  return out;
}

}  // namespace velk::visual
