#include "ci/report/report_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace velk::ci {
namespace {

class ReportFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-report-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string path() const { return (folder_ / "report.xml").string(); }

  std::string content() const {
    std::ifstream in(path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      found.push_back(entry.path().filename().string());
    }
    return found;
  }

  std::filesystem::path folder_;
};

// Two runs given one report path, their steps interleaved as a scheduler may interleave them.
TEST_F(ReportFile, TwoWritersOfOnePathBothSucceedAndTheLastToCommitLeavesItsWholeReport) {
  enum Step { OpenA, OpenB, WriteA, WriteB, CommitA, CommitB };
  const struct {
    std::vector<Step> steps;
    std::string report;
  } orders[] = {
      {{OpenA, OpenB, WriteA, WriteB, CommitA, CommitB}, "document of B"},
      {{OpenA, OpenB, WriteB, WriteA, CommitB, CommitA}, "document of A"},
      {{OpenA, WriteA, OpenB, CommitA, WriteB, CommitB}, "document of B"},
      {{OpenB, OpenA, WriteA, CommitA, WriteB, CommitB}, "document of B"},
  };
  for (const auto& order : orders) {
    std::filesystem::remove(path());
    WholeReplacement a;
    WholeReplacement b;
    for (const Step step : order.steps) {
      SCOPED_TRACE(step);
      switch (step) {
        case OpenA:
          EXPECT_TRUE(a.open(path())) << std::strerror(errno);
          break;
        case OpenB:
          EXPECT_TRUE(b.open(path())) << std::strerror(errno);
          break;
        case WriteA:
          EXPECT_TRUE(a.write("document of A")) << std::strerror(errno);
          break;
        case WriteB:
          EXPECT_TRUE(b.write("document of B")) << std::strerror(errno);
          break;
        case CommitA:
          EXPECT_TRUE(a.commit()) << std::strerror(errno);
          break;
        case CommitB:
          EXPECT_TRUE(b.commit()) << std::strerror(errno);
          break;
      }
    }
    EXPECT_EQ(content(), order.report);
    EXPECT_EQ(names(), std::vector<std::string>{"report.xml"});
  }
}

TEST_F(ReportFile, AReplacementNotCommittedLeavesTheOldReportAndNothingBeside) {
  ASSERT_TRUE(write_report_file(path(), "old", "the report"));
  {
    WholeReplacement replacement;
    ASSERT_TRUE(replacement.open(path()));
    ASSERT_TRUE(replacement.write("new"));
  }
  EXPECT_EQ(content(), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"report.xml"});
}

TEST_F(ReportFile, ANewReportHasThePermissionsOfAPlainCreateUnderTheUmask) {
  for (const mode_t mask : {022, 077, 002}) {
    std::filesystem::remove(path());
    const mode_t before = ::umask(mask);
    const bool written = write_report_file(path(), "report", "the report");
    ::umask(before);
    ASSERT_TRUE(written);
    struct stat status {};
    ASSERT_EQ(::stat(path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
  }
}

}  // namespace
}  // namespace velk::ci
