#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "ci/model/run_records.h"
#include "ci/model/shard_selection.h"

namespace velk::ci {

// The console report's texts, each a pure function of what it shows.

// "\nrunning 9 checks of velk-fixture-faults (shard 1/4, 3 times)\n"
std::string run_header(std::size_t checks, const std::string& suite, Shard shard,
                       unsigned repetitions);

// "check faults::segfault ... CRASHED\n", with "[2/3] " ahead of it when the run repeats.
std::string check_line(const CheckRecord& record, unsigned repetitions);

// "runner ended early: {reason}; 12 checks run again in a new one\n"
std::string restart_line(const std::string& reason, std::size_t rerun);

// Takes a report's text piece by piece, in order.
using TextSink = std::function<void(std::string_view)>;

// The closing part: the output of every check that did not pass (and, with `show_output`, of
// every passing check that printed), their names, how many runs of each failed when the run
// repeats, and the summary line, which ends with "finished in {seconds}s". Handed to `sink` in
// pieces, so that a check's large output is never copied whole.
void write_run_footer(const RunRecords& records, bool show_output, const TextSink& sink);

// The same text, gathered.
std::string run_footer(const RunRecords& records, bool show_output);

}  // namespace velk::ci
