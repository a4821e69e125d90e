#include "ci/visual/trace_writer.h"

#include <algorithm>

#include "ci/visual/lanes.h"
#include "ci/visual/number_text.h"
#include "runner/report/json_escape.h"
#include "runner/support/utf8.h"

namespace velk::visual {
namespace {

void append_string(std::string& out, std::string_view bytes) {
  out += '"';
  append_json_escaped(out, utf8_lossy(bytes));
  out += '"';
}

void append_microseconds(std::string& out, double seconds) {
  append_rounded(out, std::max(seconds, 0.0) * 1e6, 3);
}

void append_other_data(std::string& out, const RunSummary& summary, int lanes) {
  out += "\"otherData\":{\"wall_seconds\":";
  append_rounded(out, summary.wall_seconds, 6);
  out += ",\"threads\":";
  out += std::to_string(summary.threads);
  out += ",\"lanes\":";
  out += std::to_string(lanes);
  if (summary.shard) {
    out += ",\"shard_index\":";
    out += std::to_string(summary.shard->index);
    out += ",\"shard_total\":";
    out += std::to_string(summary.shard->total);
  }
  if (summary.seed) {
    // As a string: a 64-bit seed does not survive readers that hold numbers as doubles.
    out += ",\"shuffle_seed\":\"";
    out += std::to_string(*summary.seed);
    out += '"';
  }
  if (!summary.incidents.empty()) {
    out += ",\"incidents\":[";
    for (std::size_t i = 0; i < summary.incidents.size(); ++i) {
      if (i) out += ',';
      append_string(out, summary.incidents[i]);
    }
    out += ']';
  }
  out += '}';
}

}  // namespace

std::string write_trace(const TimelineInput& input) {
  const LaneAssignment lanes = assign_lanes(input.checks);
  std::string out;
  out.reserve(256 + input.checks.size() * 128);
  out += "{\"traceEvents\":[\n";
  out += R"({"name":"process_name","ph":"M","pid":1,"tid":0,"args":{"name":"test run"}})";
  // Thread ids count from 1: some viewers take thread 0 for the process's idle thread.
  for (int lane = 0; lane < lanes.lane_count; ++lane) {
    out += ",\n{\"name\":\"thread_name\",\"ph\":\"M\",\"pid\":1,\"tid\":";
    out += std::to_string(lane + 1);
    out += ",\"args\":{\"name\":\"slot ";
    out += std::to_string(lane + 1);
    out += "\"}}";
  }
  for (std::size_t i = 0; i < input.checks.size(); ++i) {
    if (lanes.lane_of[i] == kNoLane) continue;
    const TimelineCheck& check = input.checks[i];
    out += ",\n{\"name\":";
    append_string(out, check.name);
    out += ",\"cat\":\"check\",\"ph\":\"X\",\"ts\":";
    append_microseconds(out, check.start_seconds);
    out += ",\"dur\":";
    append_microseconds(out, drawn_end(check) - std::max(check.start_seconds, 0.0));
    out += ",\"pid\":1,\"tid\":";
    out += std::to_string(lanes.lane_of[i] + 1);
    out += ",\"args\":{\"outcome\":\"";
    out += outcome_word(check.outcome);
    out += '"';
    if (is_failure(check.outcome) && !check.message.empty()) {
      out += ",\"message\":";
      append_string(out, check.message);
    }
    out += "}}";
  }
  out += "\n],\n\"displayTimeUnit\":\"ms\",\n";
  append_other_data(out, input.summary, lanes.lane_count);
  out += "}\n";
  return out;
}

}  // namespace velk::visual
