/*
 * Chooses the word and colour for an outcome or for the whole run. The message of an ignored check
 * comes from its descriptor, not from its outcome.
 */
#include "runner/report/result_word.h"

namespace velk {

ColoredWord result_word(const TestOutcome& outcome, const TestDescriptor& check) {
  using Kind = TestOutcome::Kind;
  switch (outcome.kind) {
    case Kind::Ok:
      return {"ok", TermColor::Green};
    case Kind::Failure:
    case Kind::FailureWithMessage:
      return {"FAILED", TermColor::Red};
    case Kind::Ignored:
      if (check.ignore_message)
        return {"ignored, " + std::string(*check.ignore_message), TermColor::Yellow};
      return {"ignored", TermColor::Yellow};
    case Kind::TimeLimitExceeded:
      return {"FAILED (time limit exceeded)", TermColor::Red};
    case Kind::Bench:
      return {"bench", TermColor::Cyan};
  }
  // A kind that matches no case counts as failed. Without a default label, compilers can warn when
  // a new kind is left out above.
  return {"FAILED", TermColor::Red};
}

ColoredWord verdict_word(bool passed) {
  return passed ? ColoredWord{"ok", TermColor::Green} : ColoredWord{"FAILED", TermColor::Red};
}

}  // namespace velk
