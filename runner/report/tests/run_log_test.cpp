#include "runner/report/run_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runner/report/logging_report_writer.h"
#include "runner/report/run_log_line.h"
#include "text/output_stream.h"

namespace velk {
namespace {

using namespace std::chrono_literals;

constexpr const char* kName = "tests::patch_grid_uses_valid_convolution_extent";

CheckResult result(TestOutcome outcome, std::optional<std::chrono::nanoseconds> time = {}) {
  CheckResult r;
  r.descriptor.name = kName;
  r.outcome = std::move(outcome);
  r.exec_time = time;
  r.output = "captured output never reaches the log";
  return r;
}

struct LineCase {
  const char* label;
  CheckResult result;
  std::string line;
};

std::vector<LineCase> line_cases() {
  CheckResult ignored_with_message = result(TestOutcome::ignored());
  ignored_with_message.descriptor.ignore_message = "needs a \"gpu\"";
  const std::string name = kName;
  return {
      {"ok", result(TestOutcome::ok()), "ok " + name + "\n"},
      {"ok timed", result(TestOutcome::ok(), 1ms), "ok " + name + " <0.001s>\n"},
      {"two seconds", result(TestOutcome::ok(), 2s), "ok " + name + " <2.000s>\n"},
      {"rounded", result(TestOutcome::ok(), 4200us), "ok " + name + " <0.004s>\n"},
      {"failure", result(TestOutcome::failure(), 0ns), "failed " + name + " <0.000s>\n"},
      {"message kept raw", result(TestOutcome::failure_with_message("a \"b\"\nc <&>")),
       "failed: a \"b\"\nc <&> " + name + "\n"},
      {"time limit", result(TestOutcome::time_limit_exceeded(), 150ms),
       "failed (time limit exceeded) " + name + " <0.150s>\n"},
      {"ignored", result(TestOutcome::ignored()), "ignored " + name + "\n"},
      {"ignored with message", ignored_with_message, "ignored: needs a \"gpu\" " + name + "\n"},
      {"bench", result(TestOutcome::measured({1234.5, 20, 0, 0})),
       "      1,234.50 ns/iter (+/- 20.00) " + name + "\n"},
  };
}

TEST(RunLogLine, ByOutcome) {
  for (const LineCase& c : line_cases()) {
    EXPECT_EQ(run_log_line(c.result), c.line) << c.label;
  }
}

TEST(RunLogLine, Listing) {
  TestDescriptor d;
  d.name = kName;
  EXPECT_EQ(listing_log_line(d, "test"), "test " + std::string(kName) + "\n");
  d.name = "benches::speed";
  EXPECT_EQ(listing_log_line(d, "benchmark"), "benchmark benches::speed\n");
}

class RunLogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "run_log_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    path_ = (dir_ / "run.log").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(RunLogFile, CreatesWithPermissionsLessUmask) {
  const mode_t previous = ::umask(027);
  {
    RunLog log = RunLog::open(path_);
    log.log_result(result(TestOutcome::ok()));
  }
  ::umask(previous);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(contents(), "ok " + std::string(kName) + "\n");
}

TEST_F(RunLogFile, TruncatesAnExistingFile) {
  std::ofstream(path_) << "an older and much longer log\nwith two lines\n";
  RunLog log = RunLog::open(path_);
  EXPECT_EQ(contents(), "");
  TestDescriptor d;
  d.name = kName;
  log.log_listed(d, "test");
  log.log_result(result(TestOutcome::ok(), 1ms));
  // Nothing is buffered: the lines are in the file while the log is still open.
  EXPECT_EQ(contents(), "test " + std::string(kName) + "\nok " + kName + " <0.001s>\n");
}

// The descriptor of the log that refers to `path`, or -1.
int descriptor_of(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

TEST_F(RunLogFile, NeverTakesTheDescriptorOfAClosedStandardStream) {
  // Standard input stands in for the three: closing standard output would silence the test.
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  ::close(0);
  int log_fd = -1;
  int flags = -1;
  bool zero_stays_closed = false;
  {
    RunLog log = RunLog::open(path_);
    zero_stays_closed = ::fcntl(0, F_GETFD) == -1 && errno == EBADF;
    log_fd = descriptor_of(std::filesystem::canonical(path_).string());
    flags = log_fd >= 0 ? ::fcntl(log_fd, F_GETFD) : -1;
    log.log_result(result(TestOutcome::ok()));
  }
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_TRUE(zero_stays_closed);
  EXPECT_GE(log_fd, 3);
  EXPECT_EQ(flags, FD_CLOEXEC);
  EXPECT_EQ(contents(), "ok " + std::string(kName) + "\n");
}

TEST_F(RunLogFile, OpenFailureIsAnOutputError) {
  try {
    RunLog::open((dir_ / "missing" / "run.log").string());
    FAIL() << "opened a file in a missing folder";
  } catch (const OutputError& error) {
    EXPECT_EQ(error.os_error(), ENOENT);
  }
  EXPECT_THROW(RunLog::open(dir_.string()), OutputError);
}

TEST_F(RunLogFile, WriteFailureIsAnOutputError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  RunLog log = RunLog::open("/dev/full");
  try {
    log.log_result(result(TestOutcome::ok()));
    FAIL() << "writing to a full device succeeded";
  } catch (const OutputError& error) {
    EXPECT_EQ(error.os_error(), ENOSPC);
  }
}

TEST_F(RunLogFile, MovedFromLogLeavesTheFileOpenOnce) {
  RunLog first = RunLog::open(path_);
  RunLog second = std::move(first);
  second.log_result(result(TestOutcome::failure()));
  EXPECT_EQ(contents(), "failed " + std::string(kName) + "\n");
}

// Records each call together with what the log file held at that moment.
class SnoopingWriter final : public ReportWriter {
 public:
  explicit SnoopingWriter(std::function<std::string()> read) : read_(std::move(read)) {}
  void listing_started() override { record("listing_started"); }
  void check_listed(const TestDescriptor& check, std::string_view kind) override {
    record("check_listed " + std::string(kind) + " " + std::string(check.name));
  }
  void listing_finished(const ListingCounts& counts) override {
    record("listing_finished " + std::to_string(counts.total()));
  }
  void run_started(std::size_t count, std::optional<std::uint64_t> seed) override {
    record("run_started " + std::to_string(count) + " " + std::to_string(seed.value_or(0)));
  }
  void check_started(const TestDescriptor& check) override {
    record("check_started " + std::string(check.name));
  }
  void check_still_running(const TestDescriptor& check) override {
    record("check_still_running " + std::string(check.name));
  }
  void check_finished(const CheckResult& result, const RunCounters& counters) override {
    record("check_finished " + std::string(result.descriptor.name) + " " +
           std::to_string(counters.passed));
  }
  bool run_finished(const RunCounters& counters) override {
    record("run_finished");
    return counters.failed == 0;
  }
  void caught_up() override { record("caught_up"); }

  std::vector<std::string> calls;

 private:
  void record(const std::string& call) { calls.push_back(call + " | log: " + read_()); }
  std::function<std::string()> read_;
};

TEST_F(RunLogFile, LoggingWriterLogsResultsBeforeAndListingsAfter) {
  RunLog log = RunLog::open(path_);
  SnoopingWriter inner([this] { return contents(); });
  LoggingReportWriter writer(inner, &log);
  TestDescriptor d;
  d.name = "a";
  writer.listing_started();
  writer.check_listed(d, "test");
  writer.listing_finished(ListingCounts{1, 0, 0});
  writer.run_started(1, 9);
  writer.check_started(d);
  writer.check_still_running(d);
  CheckResult r = result(TestOutcome::ok());
  r.descriptor = d;
  RunCounters counters;
  counters.passed = 3;
  writer.check_finished(r, counters);
  counters.failed = 1;
  EXPECT_FALSE(writer.run_finished(counters));
  const std::vector<std::string> expected = {
      "listing_started | log: ",
      "check_listed test a | log: ",
      "listing_finished 1 | log: test a\n",
      "run_started 1 9 | log: test a\n",
      "check_started a | log: test a\n",
      "check_still_running a | log: test a\n",
      "check_finished a 3 | log: test a\nok a\n",
      "run_finished | log: test a\nok a\n",
  };
  EXPECT_EQ(inner.calls, expected);
}

TEST_F(RunLogFile, LoggingWriterWithoutLogOnlyForwards) {
  SnoopingWriter inner([] { return std::string(); });
  LoggingReportWriter writer(inner, nullptr);
  TestDescriptor d;
  d.name = "a";
  writer.check_listed(d, "benchmark");
  writer.check_finished(result(TestOutcome::ok()), RunCounters{});
  EXPECT_TRUE(writer.run_finished(RunCounters{}));
  EXPECT_EQ(inner.calls.size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

}  // namespace
}  // namespace velk
