#pragma once

// The one header a project includes to declare checks and use assertions:
//
//   #include <velk/velk.h>
//
//   VELK_CHECK("parser::accepts_empty") { velk::assert_eq(parse("").size(), 0u); }
//
// Link velk::main for a `main` that runs every declared check, or velk::runner and call
// velk::run_declared_checks (or velk::run_registry with a registry built by hand) from your own.

#include "runner/entry/run_declared.h"
#include "runner/entry/run_registry.h"
#include "runner/registry/check_registry.h"
#include "runner/registry/declare.h"
#include "runner/support/abort.h"
#include "runner/support/assertions.h"
#include "runner/support/exceptions.h"
#include "runner/support/expectations.h"
#include "runner/support/failure_context.h"
#include "runner/support/skip.h"
