#pragma once

#include <map>
#include <optional>
#include <string>

#include "ci/options/shard_choice.h"

namespace velk::ci {

// What a test engine (Bazel's test wrapper, or anything that speaks its protocol) tells velk-ci
// through the environment, read once at the start. Each field is the variable's raw value, or
// nothing when it is not set; what a value means is decided where it is used, so that the run's
// plan stays a function of values and can be tested without a process environment.
struct EngineEnvironment {
  std::optional<std::string> test_timeout;            // TEST_TIMEOUT: seconds the test may take
  std::optional<std::string> premature_exit_file;     // TEST_PREMATURE_EXIT_FILE
  std::optional<std::string> shard_status_file;       // TEST_SHARD_STATUS_FILE
  std::optional<std::string> test_only;               // TESTBRIDGE_TEST_ONLY: Bazel's --test_filter
  bool fail_fast = false;                             // TESTBRIDGE_TEST_RUNNER_FAIL_FAST=1
  std::optional<std::string> xml_output_file;         // XML_OUTPUT_FILE: the JUnit document's path
  std::optional<std::string> undeclared_outputs_dir;  // TEST_UNDECLARED_OUTPUTS_DIR
  // The shard variables that are set (TEST_TOTAL_SHARDS and friends), which choose_shard reads
  // by name through `shard_lookup`.
  std::map<std::string, std::string, std::less<>> shard_variables;

  EnvironmentLookup shard_lookup() const;
};

// The engine's variables as `lookup` gives them.
EngineEnvironment read_engine_environment(const EnvironmentLookup& lookup);

}  // namespace velk::ci
