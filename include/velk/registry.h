#pragma once

// Registries built by hand, for a `main` of your own (see "Declaring checks by hand" in the
// README):
//
//   #include <velk/registry.h>
//
//   int main(int argc, char** argv) {
//     static const velk::CheckEntry checks[] = {velk::check("parser::accepts_empty",
//     accepts_empty)}; return velk::run_registry(argc, argv, checks);
//   }
//
// Separate from <velk/velk.h> because it needs the standard strings and containers.

#include <velk/velk.h>

#include "velk/check_registry.h"
#include "velk/run_registry.h"
