/*
 * Copies the test engine's variables from a lookup into one struct, which then serves the shard
 * variables through a lookup of the same type.
 */
#include "ci/options/engine_environment.h"

namespace velk::ci {

EngineEnvironment read_engine_environment(const EnvironmentLookup& lookup) {
  EngineEnvironment engine;
  engine.test_timeout = lookup("TEST_TIMEOUT");
  engine.premature_exit_file = lookup("TEST_PREMATURE_EXIT_FILE");
  engine.shard_status_file = lookup("TEST_SHARD_STATUS_FILE");
  engine.test_only = lookup("TESTBRIDGE_TEST_ONLY");
  // An unset variable compares unequal to "1", so it gives false, as do "0" and "true".
  engine.fail_fast = lookup("TESTBRIDGE_TEST_RUNNER_FAIL_FAST") == "1";
  engine.xml_output_file = lookup("XML_OUTPUT_FILE");
  engine.undeclared_outputs_dir = lookup("TEST_UNDECLARED_OUTPUTS_DIR");
  for (const char* name :
       {"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX"}) {
    if (std::optional<std::string> value = lookup(name)) engine.shard_variables[name] = *value;
  }
  return engine;
}

// The returned function holds a pointer to this object, so the object must outlive it and stay
// where it is.
EnvironmentLookup EngineEnvironment::shard_lookup() const {
  return [this](std::string_view name) -> std::optional<std::string> {
    const auto found = shard_variables.find(name);
    if (found == shard_variables.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace velk::ci
