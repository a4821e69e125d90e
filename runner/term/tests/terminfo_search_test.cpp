/*
 * Checks the lookup of a terminfo file in its three steps: terminfo_directories turns the
 * environment into an ordered list, terminfo_candidates gives two paths for a terminal name in one
 * directory, and find_terminfo_file returns the first path that exists. The first two are compared
 * as plain lists, with MapEnvironment and a stub home lookup in place of the real process state.
 * The last runs mostly on files written to a temporary directory.
 */
#include "runner/term/terminfo_search.h"

#include <velk/velk.h>

#include "runner/term/tests/terminfo_builder.h"

namespace velk {
namespace {

using Dirs = std::vector<std::string>;

// Has to stay above kDirectoryCases: both are initialised at run time in order of definition, and
// the cases copy this list.
const Dirs kFixed = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                     "/boot/system/data/terminfo"};

std::optional<std::string> no_home() { return std::nullopt; }
std::optional<std::string> passwd_home() { return std::string("/home/from-passwd"); }

// Takes `head` by value so that it can be extended and returned without touching the caller's
// list.
Dirs concat(Dirs head, const Dirs& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// `passwd_has_home` picks the stub passed as the home lookup, passwd_home or no_home.
struct DirectoriesCase {
  const char* name;
  MapEnvironment env;
  bool passwd_has_home;
  Dirs expected;
};

// Set but empty differs from unset, and not in the same way for each variable: an empty HOME falls
// back to the lookup, an empty TERMINFO is kept as the directory "", and an empty TERMINFO_DIRS is
// one empty element. ":/a::/b:" splits into five elements, three of them empty.
const DirectoriesCase kDirectoryCases[] = {
    {"nothing_set_no_home", {}, false, kFixed},
    {"home_from_home", {{"HOME", "/h"}}, true, concat({"/h/.terminfo"}, kFixed)},
    {"empty_home_falls_back_to_the_password_database",
     {{"HOME", ""}},
     true,
     concat({"/home/from-passwd/.terminfo"}, kFixed)},
    {"unset_home_falls_back_to_the_password_database",
     {},
     true,
     concat({"/home/from-passwd/.terminfo"}, kFixed)},
    {"terminfo_comes_first",
     {{"TERMINFO", "/ti"}, {"HOME", "/h"}},
     false,
     concat({"/ti", "/h/.terminfo"}, kFixed)},
    {"terminfo_with_any_bytes", {{"TERMINFO", "/t\xff"}}, false, concat({"/t\xff"}, kFixed)},
    {"terminfo_set_but_empty", {{"TERMINFO", ""}}, false, concat({""}, kFixed)},
    {"terminfo_dirs_replaces_home_and_fixed_directories",
     {{"TERMINFO_DIRS", "/a:/b"}, {"HOME", "/h"}},
     true,
     {"/a", "/b"}},
    {"empty_terminfo_dirs_elements_are_the_default_directory",
     {{"TERMINFO_DIRS", ":/a::/b:"}},
     false,
     {"/usr/share/terminfo", "/a", "/usr/share/terminfo", "/b", "/usr/share/terminfo"}},
    {"empty_terminfo_dirs", {{"TERMINFO_DIRS", ""}, {"HOME", "/h"}}, true, {"/usr/share/terminfo"}},
    {"terminfo_then_terminfo_dirs",
     {{"TERMINFO", "/ti"}, {"TERMINFO_DIRS", "/a"}},
     false,
     {"/ti", "/a"}},
    {"terminfo_dirs_that_is_not_utf8_counts_as_unset",
     {{"TERMINFO_DIRS", "/a\xff"}, {"HOME", "/h"}},
     false,
     concat({"/h/.terminfo"}, kFixed)},
};

// The directories are listed in search order.
VELK_CHECK_CASES("term::terminfo_search::directories", kDirectoryCases,
                 [](const DirectoriesCase& c) {
                   expect_eq(terminfo_directories(c.env, c.passwd_has_home ? passwd_home : no_home),
                             c.expected);
                 });

VELK_CHECK("term::terminfo_search::password_database_is_only_asked_without_home") {
  int asked = 0;
  const HomeLookup counting = [&] {
    ++asked;
    return std::optional<std::string>("/p");
  };
  terminfo_directories(MapEnvironment{{"HOME", "/h"}}, counting);
  // TERMINFO_DIRS is set, though empty, so the home directory is not part of the list and need not
  // be looked up.
  terminfo_directories(MapEnvironment{{"TERMINFO_DIRS", ""}}, counting);
  expect_eq(asked, 0);
  terminfo_directories(MapEnvironment{}, counting);
  expect_eq(asked, 1);
}

VELK_CHECK("term::terminfo_search::candidates_use_the_first_character_then_its_hex_code") {
  // 'x' is 0x78. The code is written without leading zeros, so byte 1 below gives "1" and not
  // "01".
  expect_eq(terminfo_candidates("/d", "xterm"), (Dirs{"/d/x/xterm", "/d/78/xterm"}));
  expect_eq(terminfo_candidates("/d", "\x01z"), (Dirs{"/d/\x01/\x01z", "/d/1/\x01z"}));
  // The first character is a whole code point, not a byte: c3 a9 is U+00E9, so the directory is
  // "e9" and not "c3".
  expect_eq(terminfo_candidates("/d", "\xc3\xa9t"),
            (Dirs{"/d/\xc3\xa9/\xc3\xa9t", "/d/e9/\xc3\xa9t"}));
  expect_eq(terminfo_candidates("/d", "\xe2\x82\xac"),
            (Dirs{"/d/\xe2\x82\xac/\xe2\x82\xac", "/d/20ac/\xe2\x82\xac"}));
  expect_eq(terminfo_candidates("/d", "\xf0\x9f\x98\x80"),
            (Dirs{"/d/\xf0\x9f\x98\x80/\xf0\x9f\x98\x80", "/d/1f600/\xf0\x9f\x98\x80"}));
}

VELK_CHECK("term::terminfo_search::finds_the_first_existing_file_in_directory_order") {
  testing::TempDir tmp;
  tmp.write("second/x/xterm", "2");
  tmp.write("third/x/xterm", "3");
  // The first directory is never created, so the search has to pass over it without failing.
  const Dirs dirs = {tmp.str() + "/missing", tmp.str() + "/second", tmp.str() + "/third"};
  expect_eq(find_terminfo_file("xterm", dirs), tmp.str() + "/second/x/xterm");
  expect_eq(find_terminfo_file("vt100", dirs), std::nullopt);
}

VELK_CHECK("term::terminfo_search::hex_subdirectory_is_tried_after_the_character_one") {
  testing::TempDir tmp;
  tmp.write("a/78/xterm", "hex");
  tmp.write("b/x/xterm", "char");
  const Dirs dirs = {tmp.str() + "/a", tmp.str() + "/b"};
  // Both candidates of a directory are tried before the next directory.
  expect_eq(find_terminfo_file("xterm", dirs), tmp.str() + "/a/78/xterm");
  // Now both forms exist in the first directory, and the character one wins.
  tmp.write("a/x/xterm", "char");
  expect_eq(find_terminfo_file("xterm", dirs), tmp.str() + "/a/x/xterm");
}

VELK_CHECK("term::terminfo_search::term_with_a_slash_names_no_file") {
  testing::TempDir tmp;
  // Both files sit exactly where an unchecked name would lead: "v/velk-test" to db/v/v/velk-test,
  // and "../outside/velk-test" through db/./.. to outside/velk-test. A missing file is therefore
  // not the reason for the empty results.
  tmp.write("db/v/v/velk-test", "nested");
  tmp.write("outside/velk-test", "outside");
  const Dirs dirs = {tmp.str() + "/db"};
  expect_eq(find_terminfo_file("v/velk-test", dirs), std::nullopt);
  expect_eq(find_terminfo_file("../outside/velk-test", dirs), std::nullopt);
  // From either directory the three ".." steps would reach the root and then /dev/stdin, which
  // exists on a usual system.
  expect_eq(find_terminfo_file("../../../dev/stdin", Dirs{"/etc/terminfo", "/usr/share/terminfo"}),
            std::nullopt);
}

}  // namespace
}  // namespace velk
