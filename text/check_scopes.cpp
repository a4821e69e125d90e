/*
 * Blanks bracketed colons in one pass over a copy, with a stack of expected closing brackets.
 */
#include "text/check_scopes.h"

namespace velk {

std::string colons_outside_brackets(std::string_view name) {
  std::string scopes(name);
  // The closing bracket each open one waits for, innermost last.
  std::string awaited;
  for (char& c : scopes) {
    switch (c) {
      case '<':
        awaited += '>';
        break;
      case '(':
        awaited += ')';
        break;
      case '[':
        awaited += ']';
        break;
      case '>':
      case ')':
      case ']':
        // Returns the untouched input, since colons before this point may already be blanked in
        // the copy.
        if (awaited.empty() || awaited.back() != c) return std::string(name);
        awaited.pop_back();
        break;
      case ':':
        // "a::b<c::d>" becomes "a::b<c  d>", with its length unchanged.
        if (!awaited.empty()) c = ' ';
        break;
      default:
        break;
    }
  }
  return awaited.empty() ? scopes : std::string(name);
}

}  // namespace velk
