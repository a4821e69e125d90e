#include "runner/term/terminal_entry.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <ostream>
#include <thread>

#include "runner/term/tests/terminfo_builder.h"

namespace velk {
namespace {

std::optional<std::string> no_home() { return std::nullopt; }

// An entry whose names tell which file was loaded.
std::string entry_named(const std::string& name) {
  testing::TerminfoImage image;
  image.names = name;
  image.numbers = {80};
  return testing::build_terminfo(image);
}

std::optional<std::string> loaded_name(const Environment& env, const HomeLookup& home = no_home) {
  const auto caps = load_terminal_entry(env, home);
  if (!caps) return std::nullopt;
  return caps->names.at(0);
}

TEST(TerminalEntry, BuiltInEntry) {
  const auto caps = mintty_builtin_entry();
  EXPECT_EQ(caps.names, std::vector<std::string>{"cygwin"});
  EXPECT_TRUE(caps.booleans.empty());
  EXPECT_EQ(caps.numbers, (std::map<std::string, std::uint32_t, std::less<>>{{"colors", 8}}));
  EXPECT_EQ(caps.strings,
            (std::map<std::string, std::string, std::less<>>{{"sgr0", "\x1b[0m"},
                                                             {"bold", "\x1b[1m"},
                                                             {"setaf", "\x1b[3%p1%dm"},
                                                             {"setab", "\x1b[4%p1%dm"}}));
}

TEST(TerminalEntry, LoadsFromTerminfoBeforeTerminfoDirs) {
  testing::TempDir tmp;
  tmp.write("ti/v/velk-test", entry_named("from-terminfo"));
  tmp.write("dirs/v/velk-test", entry_named("from-dirs"));
  const std::string ti = tmp.str() + "/ti";
  const std::string dirs = tmp.str() + "/dirs";
  EXPECT_EQ(
      loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO", ti}, {"TERMINFO_DIRS", dirs}}),
      "from-terminfo");
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"},
                                       {"TERMINFO", tmp.str() + "/none"},
                                       {"TERMINFO_DIRS", tmp.str() + "/none:" + dirs}}),
            "from-dirs");
}

TEST(TerminalEntry, LoadsFromTheHomeDirectory) {
  testing::TempDir tmp;
  tmp.write("home/.terminfo/v/velk-test", entry_named("from-home"));
  const std::string home = tmp.str() + "/home";
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"HOME", home}}), "from-home");
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"HOME", ""}},
                        [&] { return std::optional<std::string>(home); }),
            "from-home");
  // With TERMINFO_DIRS set the home directory is not searched.
  EXPECT_EQ(loaded_name(MapEnvironment{
                {"TERM", "velk-test"}, {"HOME", home}, {"TERMINFO_DIRS", tmp.str() + "/none"}}),
            std::nullopt);
}

TEST(TerminalEntry, LoadsFromTheHexSubdirectory) {
  testing::TempDir tmp;
  tmp.write("76/velk-test", entry_named("from-hex"));
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO", tmp.str()}}),
            "from-hex");
}

TEST(TerminalEntry, AnUnloadableFileEndsTheSearch) {
  testing::TempDir tmp;
  tmp.write("first/v/velk-test", "not an entry");
  tmp.write("second/v/velk-test", entry_named("second"));
  const std::string dirs = tmp.str() + "/first:" + tmp.str() + "/second";
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO_DIRS", dirs}}),
            std::nullopt);
  // A directory where the file should be cannot be read either, and also ends the search.
  std::filesystem::create_directories(tmp.path() / "dir/v/velk-test");
  const std::string dir_first = tmp.str() + "/dir:" + tmp.str() + "/second";
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO_DIRS", dir_first}}),
            std::nullopt);
  // The broken file's hex twin is not tried either.
  tmp.write("first/76/velk-test", entry_named("hex"));
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO", tmp.str() + "/first"}}),
            std::nullopt);
}

struct MissingEntryCase {
  const char* what;
  MapEnvironment env;
  std::optional<std::string> expected;
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const MissingEntryCase& c, std::ostream* os) { *os << c.what; }

// TERMINFO_DIRS points at an empty directory so the system database plays no part.
const MissingEntryCase kMissing[] = {
    {"no entry, no MSYSCON",
     {{"TERM", "velk-none"}, {"TERMINFO_DIRS", "/nonexistent"}},
     std::nullopt},
    {"no entry under mintty",
     {{"TERM", "velk-none"}, {"TERMINFO_DIRS", "/nonexistent"}, {"MSYSCON", "mintty.exe"}},
     "cygwin"},
    {"MSYSCON must match exactly",
     {{"TERM", "velk-none"}, {"TERMINFO_DIRS", "/nonexistent"}, {"MSYSCON", "mintty"}},
     std::nullopt},
    {"empty TERM under mintty", {{"TERM", ""}, {"MSYSCON", "mintty.exe"}}, "cygwin"},
    {"empty TERM", {{"TERM", ""}}, std::nullopt},
    {"TERM unset, even under mintty", {{"MSYSCON", "mintty.exe"}}, std::nullopt},
    {"TERM not UTF-8, even under mintty",
     {{"TERM", "xterm\xff"}, {"MSYSCON", "mintty.exe"}},
     std::nullopt},
};

class MissingEntry : public ::testing::TestWithParam<MissingEntryCase> {};

TEST_P(MissingEntry, FallsBackToTheBuiltInEntryOnlyUnderMintty) {
  EXPECT_EQ(loaded_name(GetParam().env), GetParam().expected) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Environments, MissingEntry, ::testing::ValuesIn(kMissing));

TEST(TerminalEntry, UnloadableFileUnderMinttyGivesTheBuiltInEntry) {
  testing::TempDir tmp;
  tmp.write("v/velk-test", "broken");
  EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", "velk-test"},
                                       {"TERMINFO", tmp.str()},
                                       {"TERMINFO_DIRS", ""},
                                       {"MSYSCON", "mintty.exe"}}),
            "cygwin");
}

TEST(TerminalEntry, RefusesOversizedFiles) {
  testing::TempDir tmp;
  tmp.write("big", std::string((std::size_t{1} << 20) + 1, '\0'));
  tmp.write("small", "abc");
  EXPECT_EQ(read_terminfo_file(tmp.str() + "/big"), std::nullopt);
  EXPECT_EQ(read_terminfo_file(tmp.str() + "/small"), "abc");
  EXPECT_EQ(read_terminfo_file(tmp.str() + "/absent"), std::nullopt);
}

TEST(TerminalEntry, TermWithASlashIsAsIfNoEntryWasFound) {
  testing::TempDir tmp;
  // Both would be reached by joining TERM to the database directory.
  tmp.write("db/v/v/velk-test", entry_named("nested"));
  tmp.write("outside/velk-test", entry_named("outside"));
  const std::string db = tmp.str() + "/db";
  for (const char* term : {"v/velk-test", "../outside/velk-test"}) {
    SCOPED_TRACE(term);
    EXPECT_EQ(loaded_name(MapEnvironment{{"TERM", term}, {"TERMINFO", db}}), std::nullopt);
    EXPECT_EQ(
        loaded_name(MapEnvironment{{"TERM", term}, {"TERMINFO", db}, {"MSYSCON", "mintty.exe"}}),
        "cygwin");
  }
}

// Runs `load` on a thread of its own. Should it still be running after a few seconds it is stuck
// opening or reading the FIFO: a writer that opens and closes the FIFO releases it, so that the
// test fails instead of hanging.
template <typename Load>
auto bounded_by_fifo(const std::string& fifo, Load load) {
  auto running = std::async(std::launch::async, load);
  if (running.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "the lookup is waiting on the FIFO " << fifo;
    for (int attempt = 0; attempt < 1000; ++attempt) {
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

TEST(TerminalEntry, AFifoAtTheEntryPathCannotBeLoaded) {
  testing::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "first/v");
  const std::string fifo = tmp.str() + "/first/v/velk-test";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  tmp.write("second/v/velk-test", entry_named("second"));
  const std::string dirs = tmp.str() + "/first:" + tmp.str() + "/second";

  EXPECT_EQ(bounded_by_fifo(fifo, [&] { return read_terminfo_file(fifo); }), std::nullopt);
  // The FIFO exists, so it ends the search like any file that cannot be loaded.
  EXPECT_EQ(
      bounded_by_fifo(
          fifo,
          [&] {
            return loaded_name(MapEnvironment{{"TERM", "velk-test"}, {"TERMINFO_DIRS", dirs}});
          }),
      std::nullopt);
  EXPECT_EQ(bounded_by_fifo(fifo,
                            [&] {
                              return loaded_name(MapEnvironment{{"TERM", "velk-test"},
                                                                {"TERMINFO_DIRS", dirs},
                                                                {"MSYSCON", "mintty.exe"}});
                            }),
            "cygwin");
}

TEST(TerminalEntry, ReadsOnlyRegularFiles) {
  testing::TempDir tmp;
  tmp.write("file", "abc");
  std::filesystem::create_symlink(tmp.path() / "file", tmp.path() / "link");
  EXPECT_EQ(read_terminfo_file(tmp.str() + "/link"), "abc");
  EXPECT_EQ(read_terminfo_file(tmp.str()), std::nullopt);
  EXPECT_EQ(read_terminfo_file("/dev/null"), std::nullopt);
}

}  // namespace
}  // namespace velk
