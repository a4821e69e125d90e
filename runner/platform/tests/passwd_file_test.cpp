/*
 * Checks the passwd parser at two levels: single lines passed as text, and whole files read
 * through a path. The line cases look for uid 1000 and cover which fields count and how strictly
 * the uid is matched. The file cases write their content to a temporary file that the fixture
 * names and removes, and cover which line decides and how lines are split.
 */
#include "runner/platform/passwd_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

namespace velk {
namespace {

struct LineCase {
  const char* what;
  std::string_view line;
  // An empty text and nullopt are different results: the first means the entry matched but has no
  // home, the second that the line is no entry for the uid.
  std::optional<std::string_view> home;
};

TEST(PasswdLineHome, GivesTheHomeFieldOfTheEntryForTheUid) {
  // The uid must be digits through to the next colon and fit uid_t. The oversized one is 2^64 +
  // 1000, which would pass for 1000 if it were cut to its low bits instead of being rejected as
  // out of range.
  const LineCase cases[] = {
      {"an entry for the uid", "ann:x:1000:1000:Ann,,,:/home/ann:/bin/bash", "/home/ann"},
      {"an entry with an empty shell", "ann:x:1000:1000::/home/ann:", "/home/ann"},
      {"colons in the shell belong to it", "ann:x:1000:1000::/home/ann:/bin/sh:x", "/home/ann"},
      {"leading blanks are skipped", " \tann:x:1000:1000::/home/ann:/bin/sh", "/home/ann"},
      {"an empty home", "ann:x:1000:1000:Ann::/bin/sh", ""},
      {"another user", "bob:x:1001:1001::/home/bob:/bin/sh", std::nullopt},
      {"a uid that only starts like it", "bob:x:10000:1001::/home/bob:/bin/sh", std::nullopt},
      {"a uid with a sign", "bob:x:+1000:1001::/home/bob:/bin/sh", std::nullopt},
      {"a uid with trailing text", "bob:x:1000x:1001::/home/bob:/bin/sh", std::nullopt},
      {"an empty uid", "bob:x::1001::/home/bob:/bin/sh", std::nullopt},
      {"a uid too large", "bob:x:18446744073709552616:0::/home/bob:/bin/sh", std::nullopt},
      {"too few fields", "ann:x:1000:1000:/home/ann", std::nullopt},
      {"a comment", "#ann:x:1000:1000::/home/ann:/bin/sh", std::nullopt},
      {"an indented comment", "  # ann:x:1000:1000::/home/ann:/bin/sh", std::nullopt},
      {"a blank line", " \t", std::nullopt},
      {"an empty line", "", std::nullopt},
  };
  for (const LineCase& c : cases) {
    EXPECT_EQ(passwd_line_home(c.line, 1000), c.home) << c.what;
  }
}

// A passwd-format file in the test's temporary directory.
class PasswdFile : public testing::Test {
 protected:
  std::string write(const std::string& content) {
    // The temporary stream closes at the end of this statement, so the content is on file before
    // the path is returned. Opening it truncates the file, so each case replaces the one before.
    std::ofstream(path_, std::ios::binary) << content;
    return path_;
  }
  void TearDown() override { unlink(path_.c_str()); }

 private:
  // The process id keeps test processes running at the same time from sharing a file.
  std::string path_ = testing::TempDir() + "velk_passwd_" + std::to_string(getpid());
};

TEST_F(PasswdFile, TheFirstEntryForTheUidDecides) {
  using namespace std::string_literals;
  // Both lengths make getline enlarge its buffer, once for a line that is skipped and once for the
  // line whose home is returned.
  const std::string long_comment = "#" + std::string(100000, 'c') + "\n";
  const std::string long_home = "/home/" + std::string(70000, 'a');
  struct FileCase {
    const char* what;
    std::string content;
    std::optional<std::string> home;
  };
  // The NUL case needs the s suffix: it builds the string with its full length, where a plain
  // literal would end at the NUL.
  const FileCase cases[] = {
      {"after other lines",
       "# "
       "users\n\nroot:x:0:0:root:/root:/bin/bash\nmalformed\nann:x:1000:1000::/home/ann:/bin/sh\n",
       "/home/ann"},
      {"the first of two entries", "ann:x:1000:1::/first:/bin/sh\nann2:x:1000:1::/second:/bin/sh\n",
       "/first"},
      {"a first entry with an empty home gives none",
       "ann:x:1000:1:::/bin/sh\nann2:x:1000:1::/second:/bin/sh\n", std::nullopt},
      {"after a long line", long_comment + "ann:x:1000:1::/home/ann:/bin/sh\n", "/home/ann"},
      {"a long home", "ann:x:1000:1::" + long_home + ":/bin/sh\n", long_home},
      {"the last line without its newline", "ann:x:1000:1::/home/ann:/bin/sh", "/home/ann"},
      {"a NUL byte ends no line", "x\0y:x:1000:1::/home/nul:/bin/sh\n"s, "/home/nul"},
      {"no entry for the uid", "root:x:0:0:root:/root:/bin/bash\n", std::nullopt},
      {"an empty file", "", std::nullopt},
  };
  for (const FileCase& c : cases) {
    EXPECT_EQ(passwd_file_home(write(c.content).c_str(), 1000), c.home) << c.what;
  }
}

TEST_F(PasswdFile, AMissingFileGivesNothing) {
  EXPECT_EQ(passwd_file_home("/nonexistent/velk/passwd", 0), std::nullopt);
}

}  // namespace
}  // namespace velk
