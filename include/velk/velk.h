#pragma once

// The one header a project includes to declare checks and use assertions:
//
//   #include <velk/velk.h>
//
//   VELK_CHECK("parser::accepts_empty") { velk::assert_eq(parse("").size(), 0u); }
//
// Link velk::main for a `main` that runs every declared check, or velk::runner and call
// velk::run_declared_checks from your own. Registries built by hand (velk::check, velk::benchmark,
// velk::run_registry) are in <velk/registry.h>.
//
// It is kept light: what it reaches includes no heavy standard header (no <string>, <ostream>,
// <string_view>), so that a translation unit of checks compiles about as fast as its own code.
// Values are formatted, and failures reported, by the library.

#include "velk/assertions.h"
#include "velk/declare.h"
#include "velk/detail/check_abort.h"
#include "velk/exceptions.h"
#include "velk/expectations.h"
#include "velk/failure_context.h"
#include "velk/run_declared_checks.h"
#include "velk/skip.h"
