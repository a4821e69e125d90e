#pragma once

#include <string>

#include "ci/visual/check_view.h"

namespace velk::visual {

// How many of the slowest checks the report charts.
inline constexpr std::size_t kSlowestShown = 20;

// The whole report as one self-contained HTML document: styles inline, the pictures inline SVG,
// no script and nothing fetched, so that it reads the same opened from disk, offline, or
// published as a CI artifact. From the top: the summary, the timeline, the slowest checks, the
// details of every failure, and the checks that did not run (ignored, or never reported) with
// their reasons.
std::string write_html_report(const RunRecords& run);

}  // namespace velk::visual
