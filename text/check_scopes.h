#pragma once

#include <string>
#include <string_view>

namespace velk {

// `name` with each colon inside brackets ("<>", "()", "[]") turned into a space, so that a search
// for "::" in it finds only the separators of scopes, at the same positions as in `name`: a typed
// check's type ("std::deque<int>") is no scope of the check. A name whose brackets do not pair up
// (an operator's name, a stray ">") comes back as it is, and so splits where any "::" is. Shared
// by the runner's JUnit writer and velk-ci's, whose documents CI tools group by the same classes.
std::string colons_outside_brackets(std::string_view name);

}  // namespace velk
