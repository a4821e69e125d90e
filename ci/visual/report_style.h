#pragma once

#include <string_view>

#include "ci/visual/check_view.h"

namespace velk::visual {

// The one-letter class that colours an outcome's bars, tags and legend swatches, by the outcome
// it is shown as. One letter, because a large report carries it thousands of times.
std::string_view outcome_class(CheckOutcome outcome);

// The report's whole style sheet, inlined in its <head>: the file must read the same opened from
// disk, offline.
std::string_view report_css();

}  // namespace velk::visual
