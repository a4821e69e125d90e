#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velk::ci {

// The filter a test engine hands a test (Bazel's --test_filter arrives as TESTBRIDGE_TEST_ONLY).
// Values are separated by commas (a colon cannot separate them: check names are full of "::");
// a value that starts with "-" excludes the checks whose names contain the rest, any other
// selects the checks whose names contain it. A check is kept when no selecting value is given or
// one of them matches, and no excluding value matches: the runner's own filters and --skip read
// the same way. Empty values are left out, so an empty filter keeps every check.
struct TestFilter {
  std::vector<std::string> selecting;
  std::vector<std::string> excluding;

  bool keeps(std::string_view name) const;
};

TestFilter parse_test_filter(std::string_view text);

}  // namespace velk::ci
