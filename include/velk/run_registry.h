#pragma once

#include "velk/check_registry.h"
#include "velk/detail/registry_view.h"

namespace velk {

// The whole life of a runner executable: collects the arguments, parses the command line, then
// lists or runs the registry's checks. Returns the exit status: 0 when every selected check
// passed (or after help or a listing), 101 otherwise. Call it from main and return its answer.
int run_registry(int argc, char** argv, CheckRegistry registry);

// run_registry over a registry of either kind: hand-built entries or declared records.
int run_registry_view(int argc, char** argv, const RegistryView& registry);

}  // namespace velk
