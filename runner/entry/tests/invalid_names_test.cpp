/*
 * Checks the text that reports check names which are not valid UTF-8: empty when there are none,
 * otherwise one line per bad name, in registry order, with the bad bytes escaped.
 */
#include "runner/entry/invalid_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace velk {
namespace {

CheckEntry entry(std::string_view name, std::uint64_t line) {
  CheckEntry made;
  made.descriptor.name = name;
  made.descriptor.source_path = "src/checks.cpp";
  made.descriptor.start_line = line;
  return made;
}

TEST(InvalidNameText, EmptyWhenEveryNameIsUtf8) {
  // \xC3 opens a two-byte sequence that \xA9 completes; the next test ends a name right after
  // \xC3.
  const std::vector<CheckEntry> entries = {entry("ascii::name", 1), entry("caf\xC3\xA9", 2)};
  EXPECT_EQ(invalid_name_text(RegistryView(entries)), "");
}

TEST(InvalidNameText, ALinePerInvalidNameWithWhereItIsDeclared) {
  const std::vector<CheckEntry> entries = {entry("a\xFF", 3), entry("fine", 4),
                                           entry("cut\xC3", 12)};
  EXPECT_EQ(invalid_name_text(RegistryView(entries)),
            "error: the check declared at src/checks.cpp:3 is named \"a\\xFF\", which is not "
            "valid UTF-8\n"
            "error: the check declared at src/checks.cpp:12 is named \"cut\\xC3\", which is not "
            "valid UTF-8\n");
}

}  // namespace
}  // namespace velk
