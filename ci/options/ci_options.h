#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ci/model/shard_selection.h"

namespace velk::ci {

// velk-ci's own command line: `velk-ci [OPTIONS] -- RUNNER [RUNNER-ARGS...]`.
struct CiOptions {
  std::optional<std::chrono::nanoseconds> timeout;
  unsigned repeat = 1;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<std::string> junit;
  std::optional<std::string> html;
  std::optional<std::string> trace;
  std::optional<Shard> shard;
  bool help = false;
  std::vector<std::string> runner;  // RUNNER and its arguments
};

// The options, or the message of the first error. Never exits.
struct ParsedOptions {
  std::optional<CiOptions> options;
  std::string error;
};

ParsedOptions parse_ci_options(std::span<const std::string> args);

// The usage text, generated from the same table the parser reads.
std::string ci_usage_text();

// "K/N": shard K (from 0) of N shards.
std::optional<Shard> parse_shard(std::string_view text);

// A count made of ASCII digits only, without sign, within range.
std::optional<std::uint64_t> parse_count(std::string_view text);

}  // namespace velk::ci
