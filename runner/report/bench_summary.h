#pragma once

#include <string>

#include "runner/run/outcome.h"

namespace velk {

// "{median} ns/iter (+/- {spread})", the median right-aligned in 14 characters, both grouped by
// thousands with two decimals, then " = {rate} MB/s" when a throughput was measured.
std::string format_bench_summary(const BenchSamples& samples);

}  // namespace velk
