/*
 * Runs each filter string over one fixed list of names and compares what is kept, in list order,
 * with the expected names. The table covers selecting values, excluding values that start with a
 * dash, the two mixed, and empty values.
 */
#include "ci/options/test_filter.h"

#include <velk/velk.h>

namespace velk::ci {
namespace {

struct FilterCase {
  const char* name;
  const char* filter;
  std::vector<std::string> kept;  // of the names below
};

// format::dates shares a part with two parse names but starts differently, which shows that a
// value may match past the start of a name: dates,-leap keeps it, parse::dates does not.
const std::vector<std::string> kNames = {"parse::dates::leap", "parse::dates::plain",
                                         "parse::times", "format::dates"};

// A filter keeps what a selecting value matches and no excluding one.
const FilterCase kFilters[] = {
    {"empty", "", kNames},
    {"one_part", "parse::dates", {"parse::dates::leap", "parse::dates::plain"}},
    {"whole_name", "parse::dates::leap", {"parse::dates::leap"}},
    {"two_selecting_values", "times,format", {"parse::times", "format::dates"}},
    {"selecting_and_excluding", "dates,-leap", {"parse::dates::plain", "format::dates"}},
    {"excluding_alone", "-parse", {"format::dates"}},
    {"two_excluding_values", "-parse,-format", {}},
    {"empty_values", ",,times,", {"parse::times"}},
    {"dash_alone", "-", kNames},
    {"no_match", "nothing", {}},
};

VELK_CHECK_CASES("ci::options::test_filter::keeps", kFilters, [](const FilterCase& c) {
  const TestFilter filter = parse_test_filter(c.filter);
  std::vector<std::string> kept;
  for (const std::string& name : kNames) {
    if (filter.keeps(name)) kept.push_back(name);
  }
  expect_eq(kept, c.kept);
});

}  // namespace
}  // namespace velk::ci
