#pragma once

#include <string>

#include "runner/run/outcome.h"
#include "runner/term/term_color.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// A piece of report text that is written in one colour when colour is on.
struct ColoredWord {
  std::string text;
  TermColor color;

  friend bool operator==(const ColoredWord&, const ColoredWord&) = default;
};

// The word of the detailed report's result line: "ok", "FAILED", "ignored[, {message}]",
// "FAILED (time limit exceeded)" or "bench" (whose summary follows uncoloured).
ColoredWord result_word(const TestOutcome& outcome, const TestDescriptor& check);

// "ok" in green when no check failed, else "FAILED" in red.
ColoredWord verdict_word(bool passed);

}  // namespace velk
