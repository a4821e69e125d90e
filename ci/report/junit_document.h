#pragma once

#include <string>
#include <string_view>

#include "ci/model/run_records.h"

namespace velk::ci {

// The JUnit document of a run: one testsuite named after the runner executable, one testcase
// per check in listing order (over repetitions, the first run that failed, with how many did).
// A failed check gets `failure`, a crash, a timeout or a check the runner never reported gets
// `error`, an ignored check `skipped`; the captured output goes to `system-out` and a crash's
// runner report to `system-err`. Neither published schema lets a testcase carry file and line
// attributes, so the check's "file:line" from the listing opens the text of its failure,
// error or skipped element, where CI tools show it with the message; for a check failed by its
// expectations, the first one's position and message lead instead, and the count and the other
// expectations follow in the text. A run that stopped early
// (RunRecords::stopped) with no case failing gets a case of its own, kStoppedRunCase, whose
// `error` (of type `interrupted` after a signal, else `stopped`) says why.
std::string junit_document(const RunRecords& records);

inline constexpr std::string_view kStoppedRunCase = "velk-ci run";

// The class and test name of a supervised check's case: "a::b::c" is class "a::b", test "c",
// split at the last "::" outside brackets (colons_outside_brackets: a typed check's type does not
// split); a name without one (or with one only at its start) is class `suite`.
// Not the runner's own rule for its JUnit report: that one also names checks by their kind,
// which velk-ci's listing does not tell, and gives plain names the class "crate". Its documents
// are read by the same tools, which group by class, so a plain name goes under the suite here.
std::pair<std::string, std::string> supervised_case_name(const std::string& name,
                                                         const std::string& suite);

}  // namespace velk::ci
