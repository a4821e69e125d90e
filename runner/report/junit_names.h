#pragma once

#include <string>
#include <string_view>

#include "runner/registry/test_descriptor.h"

namespace velk {

// The classname and name attributes of a check's testcase element, before XML escaping.
struct JunitCaseName {
  std::string class_name;
  std::string test_name;

  friend bool operator==(const JunitCaseName&, const JunitCaseName&) = default;
};

// By the check's kind: a unit check "a::b::c" is class "a::b", test "c" (a name without "::"
// is class "crate"; a "::" inside brackets does not split: "t::push<std::deque<int>>" is class
// "t"); an integration check is class "integration" with its full name; a
// documentation example "{class} - {test}" is split at " - " and both sides trimmed; anything
// else is class "unknown" with its full name.
JunitCaseName junit_case_name(const TestDescriptor& check);

// `name` with each colon inside brackets ("<>", "()", "[]") turned into a space, so that a search
// for "::" in it finds only the separators of scopes, at the same positions as in `name`: a typed
// check's type ("std::deque<int>") is no scope of the check. A name whose brackets do not pair up
// (an operator's name, a stray ">") comes back as it is, and so splits where any "::" is. Shared
// by the runner's JUnit writer and velk-ci's, whose documents CI tools group by the same classes.
std::string colons_outside_brackets(std::string_view name);

}  // namespace velk
