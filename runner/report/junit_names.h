#pragma once

#include <string>
#include <string_view>

#include "velk/detail/test_descriptor.h"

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

}  // namespace velk
