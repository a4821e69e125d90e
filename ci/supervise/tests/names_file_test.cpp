#include "ci/supervise/names_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "protocol/supervisor_channels.h"

namespace velk::ci {
namespace {

// What velk-ci writes, the runner reads back name for name: names longer than a write's block,
// names that fill one, empty names and names like options among them.
TEST(NamesFile, TheRunnerReadsBackEveryName) {
  const std::string long_name(200 * 1024, 'n');
  const std::string filling(64 * 1024 - 1, 'f');
  const std::vector<std::string_view> names{"a::b",  long_name, "",           "--skip",
                                            filling, filling,   "caf\xc3\xa9"};
  std::string error;
  const std::optional<NamesFile> file = NamesFile::write(names, error);
  ASSERT_TRUE(file) << error;
  EXPECT_EQ(file->environment_entry(), "VELK_CHECK_NAMES_FD=" + std::to_string(file->descriptor()));
  // The runner closes what it read; the test's own copy is the file's to close.
  const MapEnvironment env{{"VELK_CHECK_NAMES_FD", std::to_string(::dup(file->descriptor()))}};
  const auto read = read_check_names(env);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(read));
  EXPECT_EQ(std::get<std::vector<std::string>>(read),
            std::vector<std::string>(names.begin(), names.end()));
}

}  // namespace
}  // namespace velk::ci
