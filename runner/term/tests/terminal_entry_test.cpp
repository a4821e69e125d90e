/*
 * Checks which terminfo file load_terminal_entry picks for TERM, what ends its search and when the
 * built-in entry stands in. The checks that need files plant them in a temporary directory, and a
 * MapEnvironment takes the place of the process environment. entry_named gives each planted entry
 * its own name and loaded_name reports the name that came back, so the result tells which file
 * won. read_terminfo_file is also called directly, to check the size and the kinds of file it
 * accepts.
 */
#include "runner/term/terminal_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <velk/velk.h>

#include <chrono>
#include <future>
#include <thread>

#include "runner/term/tests/terminfo_builder.h"

namespace velk {
namespace {

// The default home lookup finds nothing, so a check that leaves HOME out cannot pick up a real
// home directory.
std::optional<std::string> no_home() { return std::nullopt; }

// An entry whose names tell which file was loaded.
std::string entry_named(const std::string& name) {
  testing::TerminfoImage image;
  image.names = name;
  image.numbers = {80};
  return testing::build_terminfo(image);
}

// An empty result means that no entry was loaded, whether the file was missing or broken; at(0)
// throws std::out_of_range if an entry has no names.
std::optional<std::string> loaded_name(const Environment& env, const HomeLookup& home = no_home) {
  const auto caps = load_terminal_entry(env, home);
  if (!caps) return std::nullopt;
  return caps->names.at(0);
}

// The maps are compared whole, so a capability added to the built-in entry fails here just like a
// missing one. setaf puts the colour number after the 3: colour 1 gives ESC[31m.
VELK_CHECK("term::terminal_entry::built_in_entry") {
  const auto caps = mintty_builtin_entry();
  expect_eq(caps.names, std::vector<std::string>{"cygwin"});
  expect_true(caps.booleans.empty());
  expect_eq(caps.numbers, (std::map<std::string, std::uint32_t, std::less<>>{{"colors", 8}}));
  expect_eq(caps.strings,
            (std::map<std::string, std::string, std::less<>>{{"sgr0", "\x1b[0m"},
                                                             {"bold", "\x1b[1m"},
                                                             {"setaf", "\x1b[3%p1%dm"},
                                                             {"setab", "\x1b[4%p1%dm"}}));
}

VELK_CHECK("term::terminal_entry::loads_from_terminfo_before_terminfo_dirs") {
  testing::TempDir tmp;
  tmp.write("ti/v/velk-test", entry_named("from-terminfo"));
  tmp.write("dirs/v/velk-test", entry_named("from-dirs"));
  const std::string ti = tmp.str() + "/ti";
  const std::string dirs = tmp.str() + "/dirs";
  expect_eq(
      loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO", ti}, {"TERMINFO_DIRS", dirs}}),
      "from-terminfo");
  // A directory without the file does not end the search: TERMINFO misses, then the first of the
  // colon-separated TERMINFO_DIRS, and the second one has it.
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"},
                                       {"TERMINFO", tmp.str() + "/none"},
                                       {"TERMINFO_DIRS", tmp.str() + "/none:" + dirs}}),
            "from-dirs");
}

VELK_CHECK("term::terminal_entry::loads_from_the_home_directory") {
  testing::TempDir tmp;
  tmp.write("home/.terminfo/v/velk-test", entry_named("from-home"));
  const std::string home = tmp.str() + "/home";
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"HOME", home}}), "from-home");
  // An empty HOME counts as not set, and the lookup passed in supplies the directory.
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"HOME", ""}},
                        [&] { return std::optional<std::string>(home); }),
            "from-home");
  // With TERMINFO_DIRS set the home directory is not searched.
  expect_eq(loaded_name(MapEnvironment{
                {"TERM", "velk-test"}, {"HOME", home}, {"TERMINFO_DIRS", tmp.str() + "/none"}}),
            std::nullopt);
}

VELK_CHECK("term::terminal_entry::loads_from_the_hex_subdirectory") {
  testing::TempDir tmp;
  // 76 is the hexadecimal code of v, the first letter of velk-test. No v directory exists here, so
  // the hexadecimal one is reached.
  tmp.write("76/velk-test", entry_named("from-hex"));
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO", tmp.str()}}),
            "from-hex");
}

VELK_CHECK("term::terminal_entry::an_unloadable_file_ends_the_search") {
  testing::TempDir tmp;
  // This file exists but does not parse. The good entry in the second directory would be returned
  // if the search went on.
  tmp.write("first/v/velk-test", "not an entry");
  tmp.write("second/v/velk-test", entry_named("second"));
  const std::string dirs = tmp.str() + "/first:" + tmp.str() + "/second";
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO_DIRS", dirs}}),
            std::nullopt);
  // A directory where the file should be cannot be read either, and also ends the search.
  std::filesystem::create_directories(tmp.path() / "dir/v/velk-test");
  const std::string dir_first = tmp.str() + "/dir:" + tmp.str() + "/second";
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO_DIRS", dir_first}}),
            std::nullopt);
  // The broken file's hex twin is not tried either.
  tmp.write("first/76/velk-test", entry_named("hex"));
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO", tmp.str() + "/first"}}),
            std::nullopt);
}

// An empty expected value means that no entry is returned. The fallback needs two things: MSYSCON
// exactly mintty.exe, and a TERM that is set and valid UTF-8. An empty TERM counts as set and
// gives cygwin; the byte 0xff, which UTF-8 never contains, gives nothing.
struct MissingEntryCase {
  const char* name;
  MapEnvironment env;
  std::optional<std::string> expected;
};

// TERMINFO_DIRS points at an empty directory so the system database plays no part.
const MissingEntryCase kMissing[] = {
    {"no_entry_no_msyscon",
     {{"TERM", "velk-none"}, {"TERMINFO_DIRS", "/nonexistent"}},
     std::nullopt},
    {"no_entry_under_mintty",
     {{"TERM", "velk-none"}, {"TERMINFO_DIRS", "/nonexistent"}, {"MSYSCON", "mintty.exe"}},
     "cygwin"},
    {"msyscon_must_match_exactly",
     {{"TERM", "velk-none"}, {"TERMINFO_DIRS", "/nonexistent"}, {"MSYSCON", "mintty"}},
     std::nullopt},
    {"empty_term_under_mintty", {{"TERM", ""}, {"MSYSCON", "mintty.exe"}}, "cygwin"},
    {"empty_term", {{"TERM", ""}}, std::nullopt},
    {"term_unset_even_under_mintty", {{"MSYSCON", "mintty.exe"}}, std::nullopt},
    {"term_not_utf8_even_under_mintty",
     {{"TERM", "xterm\xff"}, {"MSYSCON", "mintty.exe"}},
     std::nullopt},
};

// Without an entry, the built-in one is used only under mintty.
VELK_CHECK_CASES("term::terminal_entry::missing_entry", kMissing,
                 [](const MissingEntryCase& c) { expect_eq(loaded_name(c.env), c.expected); });

// A broken file ends the search but not the fallback: without MSYSCON the same kind of file gives
// no entry.
VELK_CHECK("term::terminal_entry::unloadable_file_under_mintty_gives_the_built_in_entry") {
  testing::TempDir tmp;
  tmp.write("v/velk-test", "broken");
  expect_eq(loaded_name(MapEnvironment{{"TERM", "velk-test"},
                                       {"TERMINFO", tmp.str()},
                                       {"TERMINFO_DIRS", ""},
                                       {"MSYSCON", "mintty.exe"}}),
            "cygwin");
}

VELK_CHECK("term::terminal_entry::refuses_oversized_files") {
  testing::TempDir tmp;
  // 1 << 20 is 1048576, so this file is one byte longer than 1 MiB.
  tmp.write("big", std::string((std::size_t{1} << 20) + 1, '\0'));
  tmp.write("small", "abc");
  expect_eq(read_terminfo_file(tmp.str() + "/big"), std::nullopt);
  expect_eq(read_terminfo_file(tmp.str() + "/small"), "abc");
  expect_eq(read_terminfo_file(tmp.str() + "/absent"), std::nullopt);
}

struct SlashCase {
  const char* name;
  const char* term;
};

const SlashCase kTermsWithASlash[] = {
    {"inside_the_database", "v/velk-test"},
    {"outside_the_database", "../outside/velk-test"},
};

// A TERM with a slash is as if no entry was found.
VELK_CHECK_CASES(
    "term::terminal_entry::term_with_a_slash", kTermsWithASlash, [](const SlashCase& c) {
      testing::TempDir tmp;
      // Both would be reached by joining TERM to the database directory.
      tmp.write("db/v/v/velk-test", entry_named("nested"));
      // With the subdirectory taken from the first letter of TERM, v/velk-test would lead to
      // db/v/v/velk-test, and ../outside/velk-test to db/./../outside/velk-test, which is this
      // file.
      tmp.write("outside/velk-test", entry_named("outside"));
      const std::string db = tmp.str() + "/db";
      expect_eq(loaded_name(MapEnvironment{{"TERM", c.term}, {"TERMINFO", db}}), std::nullopt);
      expect_eq(loaded_name(
                    MapEnvironment{{"TERM", c.term}, {"TERMINFO", db}, {"MSYSCON", "mintty.exe"}}),
                "cygwin");
    });

// Runs `load` on a thread of its own. Should it still be running after a few seconds it is stuck
// opening or reading the FIFO: a writer that opens and closes the FIFO releases it, so that the
// test fails instead of hanging.
template <typename Load>
auto bounded_by_fifo(const std::string& fifo, Load load) {
  // launch::async forces a separate thread; a deferred task would run only inside get() and could
  // never time out.
  auto running = std::async(std::launch::async, load);
  if (running.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    expect_true(false, "the lookup is waiting on the FIFO " + fifo);
    for (int attempt = 0; attempt < 1000; ++attempt) {
      // Without O_NONBLOCK this open could itself wait for a reader. With it the open fails while
      // no reader is there, hence the retries: 1000 of them 10 ms apart, about ten seconds.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        ::close(fd);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  return running.get();
}

VELK_CHECK("term::terminal_entry::a_fifo_at_the_entry_path_cannot_be_loaded") {
  testing::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "first/v");
  const std::string fifo = tmp.str() + "/first/v/velk-test";
  assert_eq(::mkfifo(fifo.c_str(), 0600), 0);
  tmp.write("second/v/velk-test", entry_named("second"));
  const std::string dirs = tmp.str() + "/first:" + tmp.str() + "/second";

  // Opening a FIFO for reading normally waits for a writer, and none exists here, so the function
  // must refuse it without waiting.
  expect_eq(bounded_by_fifo(fifo, [&] { return read_terminfo_file(fifo); }), std::nullopt);
  // The FIFO exists, so it ends the search like any file that cannot be loaded.
  expect_eq(
      bounded_by_fifo(
          fifo,
          [&] {
            return loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO_DIRS", dirs}});
          }),
      std::nullopt);
  expect_eq(bounded_by_fifo(fifo,
                            [&] {
                              return loaded_name(MapEnvironment{{"TERM", "velk-test"},
                                                                {"TERMINFO_DIRS", dirs},
                                                                {"MSYSCON", "mintty.exe"}});
                            }),
            "cygwin");
}

VELK_CHECK("term::terminal_entry::reads_only_regular_files") {
  testing::TempDir tmp;
  tmp.write("file", "abc");
  std::filesystem::create_symlink(tmp.path() / "file", tmp.path() / "link");
  // The link is followed, so what counts is the kind of file it points to.
  expect_eq(read_terminfo_file(tmp.str() + "/link"), "abc");
  expect_eq(read_terminfo_file(tmp.str()), std::nullopt);
  // Read as a file, /dev/null would give an empty string; no value at all shows that the kind of
  // file matters.
  expect_eq(read_terminfo_file("/dev/null"), std::nullopt);
}

}  // namespace
}  // namespace velk
