#include "runner/term/terminfo_search.h"

#include <gtest/gtest.h>

#include <ostream>

#include "runner/term/tests/terminfo_builder.h"

namespace velk {
namespace {

using Dirs = std::vector<std::string>;

const Dirs kFixed = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                     "/boot/system/data/terminfo"};

std::optional<std::string> no_home() { return std::nullopt; }
std::optional<std::string> passwd_home() { return std::string("/home/from-passwd"); }

Dirs concat(Dirs head, const Dirs& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct DirectoriesCase {
  const char* what;
  MapEnvironment env;
  bool passwd_has_home;
  Dirs expected;
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const DirectoriesCase& c, std::ostream* os) { *os << c.what; }

const DirectoriesCase kDirectoryCases[] = {
    {"nothing set, no home", {}, false, kFixed},
    {"home from HOME", {{"HOME", "/h"}}, true, concat({"/h/.terminfo"}, kFixed)},
    {"empty HOME falls back to the password database",
     {{"HOME", ""}},
     true,
     concat({"/home/from-passwd/.terminfo"}, kFixed)},
    {"unset HOME falls back to the password database",
     {},
     true,
     concat({"/home/from-passwd/.terminfo"}, kFixed)},
    {"TERMINFO comes first",
     {{"TERMINFO", "/ti"}, {"HOME", "/h"}},
     false,
     concat({"/ti", "/h/.terminfo"}, kFixed)},
    {"TERMINFO with any bytes", {{"TERMINFO", "/t\xff"}}, false, concat({"/t\xff"}, kFixed)},
    {"TERMINFO set but empty", {{"TERMINFO", ""}}, false, concat({""}, kFixed)},
    {"TERMINFO_DIRS replaces home and fixed directories",
     {{"TERMINFO_DIRS", "/a:/b"}, {"HOME", "/h"}},
     true,
     {"/a", "/b"}},
    {"empty TERMINFO_DIRS elements are the default directory",
     {{"TERMINFO_DIRS", ":/a::/b:"}},
     false,
     {"/usr/share/terminfo", "/a", "/usr/share/terminfo", "/b", "/usr/share/terminfo"}},
    {"empty TERMINFO_DIRS", {{"TERMINFO_DIRS", ""}, {"HOME", "/h"}}, true, {"/usr/share/terminfo"}},
    {"TERMINFO then TERMINFO_DIRS",
     {{"TERMINFO", "/ti"}, {"TERMINFO_DIRS", "/a"}},
     false,
     {"/ti", "/a"}},
    {"TERMINFO_DIRS that is not UTF-8 counts as unset",
     {{"TERMINFO_DIRS", "/a\xff"}, {"HOME", "/h"}},
     false,
     concat({"/h/.terminfo"}, kFixed)},
};

class Directories : public ::testing::TestWithParam<DirectoriesCase> {};

TEST_P(Directories, AreListedInSearchOrder) {
  const auto& c = GetParam();
  EXPECT_EQ(terminfo_directories(c.env, c.passwd_has_home ? passwd_home : no_home), c.expected)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(Environments, Directories, ::testing::ValuesIn(kDirectoryCases));

TEST(TerminfoSearch, PasswordDatabaseIsOnlyAskedWithoutHome) {
  int asked = 0;
  const HomeLookup counting = [&] {
    ++asked;
    return std::optional<std::string>("/p");
  };
  terminfo_directories(MapEnvironment{{"HOME", "/h"}}, counting);
  terminfo_directories(MapEnvironment{{"TERMINFO_DIRS", ""}}, counting);
  EXPECT_EQ(asked, 0);
  terminfo_directories(MapEnvironment{}, counting);
  EXPECT_EQ(asked, 1);
}

TEST(TerminfoSearch, CandidatesUseTheFirstCharacterThenItsHexCode) {
  EXPECT_EQ(terminfo_candidates("/d", "xterm"), (Dirs{"/d/x/xterm", "/d/78/xterm"}));
  EXPECT_EQ(terminfo_candidates("/d", "\x01z"), (Dirs{"/d/\x01/\x01z", "/d/1/\x01z"}));
  EXPECT_EQ(terminfo_candidates("/d", "\xc3\xa9t"),
            (Dirs{"/d/\xc3\xa9/\xc3\xa9t", "/d/e9/\xc3\xa9t"}));
  EXPECT_EQ(terminfo_candidates("/d", "\xe2\x82\xac"),
            (Dirs{"/d/\xe2\x82\xac/\xe2\x82\xac", "/d/20ac/\xe2\x82\xac"}));
  EXPECT_EQ(terminfo_candidates("/d", "\xf0\x9f\x98\x80"),
            (Dirs{"/d/\xf0\x9f\x98\x80/\xf0\x9f\x98\x80", "/d/1f600/\xf0\x9f\x98\x80"}));
}

TEST(TerminfoSearch, FindsTheFirstExistingFileInDirectoryOrder) {
  testing::TempDir tmp;
  tmp.write("second/x/xterm", "2");
  tmp.write("third/x/xterm", "3");
  const Dirs dirs = {tmp.str() + "/missing", tmp.str() + "/second", tmp.str() + "/third"};
  EXPECT_EQ(find_terminfo_file("xterm", dirs), tmp.str() + "/second/x/xterm");
  EXPECT_EQ(find_terminfo_file("vt100", dirs), std::nullopt);
}

TEST(TerminfoSearch, HexSubdirectoryIsTriedAfterTheCharacterOne) {
  testing::TempDir tmp;
  tmp.write("a/78/xterm", "hex");
  tmp.write("b/x/xterm", "char");
  const Dirs dirs = {tmp.str() + "/a", tmp.str() + "/b"};
  // Both candidates of a directory are tried before the next directory.
  EXPECT_EQ(find_terminfo_file("xterm", dirs), tmp.str() + "/a/78/xterm");
  tmp.write("a/x/xterm", "char");
  EXPECT_EQ(find_terminfo_file("xterm", dirs), tmp.str() + "/a/x/xterm");
}

TEST(TerminfoSearch, TermWithASlashNamesNoFile) {
  testing::TempDir tmp;
  tmp.write("db/v/v/velk-test", "nested");
  tmp.write("outside/velk-test", "outside");
  const Dirs dirs = {tmp.str() + "/db"};
  EXPECT_EQ(find_terminfo_file("v/velk-test", dirs), std::nullopt);
  EXPECT_EQ(find_terminfo_file("../outside/velk-test", dirs), std::nullopt);
  EXPECT_EQ(find_terminfo_file("../../../dev/stdin", Dirs{"/etc/terminfo", "/usr/share/terminfo"}),
            std::nullopt);
}

}  // namespace
}  // namespace velk
