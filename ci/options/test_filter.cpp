/*
 * Splits a filter text at its commas into selecting and excluding substrings, and tests check
 * names against them.
 */
#include "ci/options/test_filter.h"

#include <algorithm>

namespace velk::ci {

bool TestFilter::keeps(std::string_view name) const {
  const auto in_name = [name](const std::string& part) { return name.find(part) != name.npos; };
  return (selecting.empty() || std::any_of(selecting.begin(), selecting.end(), in_name)) &&
         std::none_of(excluding.begin(), excluding.end(), in_name);
}

TestFilter parse_test_filter(std::string_view text) {
  TestFilter filter;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    std::string_view value = text.substr(0, comma);
    // Without a comma, `find` gives npos, and npos + 1 wraps to 0: nothing would be removed and
    // the loop would not end. So the last value clears the text.
    text.remove_prefix(comma == text.npos ? text.size() : comma + 1);
    if (value.starts_with('-')) {
      value.remove_prefix(1);
      if (!value.empty()) filter.excluding.emplace_back(value);
    } else if (!value.empty()) {
      filter.selecting.emplace_back(value);
    }
  }
  return filter;
}

}  // namespace velk::ci
