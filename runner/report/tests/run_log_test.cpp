/*
 * Checks the log of a run at three levels: the text of single lines, the file itself, and the
 * writer that puts logging around another report writer. The file checks work on a real path in a
 * temporary folder and look at permissions, truncation, descriptors and errors from the system.
 * For the wrapping writer, an inner writer notes what the file holds at the moment of each call,
 * which shows whether a line was logged before or after the call was passed on.
 */
#include "runner/report/run_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <velk/velk.h>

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

// Without a time the log line has no annotation, which is not the same as a time of zero.
CheckResult result(TestOutcome outcome, std::optional<std::chrono::nanoseconds> time = {}) {
  CheckResult r;
  r.descriptor.name = kName;
  r.outcome = std::move(outcome);
  r.exec_time = time;
  // Filled in for each result, so that output leaking into a log line would make the exact
  // comparisons fail.
  r.output = "captured output never reaches the log";
  return r;
}

struct LineCase {
  const char* name;
  CheckResult result;
  std::string line;
};

// Built in a function because one case needs its descriptor changed first: the ignore message
// belongs to the descriptor, not to the outcome.
std::vector<LineCase> line_cases() {
  CheckResult ignored_with_message = result(TestOutcome::ignored());
  ignored_with_message.descriptor.ignore_message = "needs a \"gpu\"";
  const std::string name = kName;
  // A time of 0 ns still prints as <0.000s>, and 4200 us rounds to 0.004s. A failure message goes
  // in unescaped, so its newline spreads the entry over two lines. A benchmark has its figure in
  // place of a word, with 1,234.50 padded by six spaces to 14 characters.
  return {
      {"ok", result(TestOutcome::ok()), "ok " + name + "\n"},
      {"ok_timed", result(TestOutcome::ok(), 1ms), "ok " + name + " <0.001s>\n"},
      {"two_seconds", result(TestOutcome::ok(), 2s), "ok " + name + " <2.000s>\n"},
      {"rounded", result(TestOutcome::ok(), 4200us), "ok " + name + " <0.004s>\n"},
      {"failure", result(TestOutcome::failure(), 0ns), "failed " + name + " <0.000s>\n"},
      {"message_kept_raw", result(TestOutcome::failure_with_message("a \"b\"\nc <&>")),
       "failed: a \"b\"\nc <&> " + name + "\n"},
      {"time_limit", result(TestOutcome::time_limit_exceeded(), 150ms),
       "failed (time limit exceeded) " + name + " <0.150s>\n"},
      {"ignored", result(TestOutcome::ignored()), "ignored " + name + "\n"},
      {"ignored_with_message", ignored_with_message, "ignored: needs a \"gpu\" " + name + "\n"},
      {"bench", result(TestOutcome::measured({1234.5, 20, 0, 0})),
       "      1,234.50 ns/iter (+/- 20.00) " + name + "\n"},
  };
}

const std::vector<LineCase> kLineCases = line_cases();

VELK_CHECK_CASES("report::run_log::line_by_outcome", kLineCases,
                 [](const LineCase& c) { expect_eq(run_log_line(c.result), c.line); });

VELK_CHECK("report::run_log::listing_line") {
  TestDescriptor d;
  d.name = kName;
  expect_eq(listing_log_line(d, "test"), "test " + std::string(kName) + "\n");
  d.name = "benches::speed";
  expect_eq(listing_log_line(d, "benchmark"), "benchmark benches::speed\n");
}

// A fresh folder for the log, removed with everything in it when the check ends.
struct RunLogFile {
  RunLogFile() {
    const char* const tmp = std::getenv("TMPDIR");
    // Must be a modifiable string: mkdtemp replaces the six X characters in place with the name it
    // picked. An unset or empty TMPDIR falls back to /tmp.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/run_log_XXXXXX";
    assert_ne(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Just a path at this point; the file is not created here, which lets a check assert that it
    // does not exist.
    path = (dir / "run.log").string();
  }
  ~RunLogFile() {
    std::error_code ignored;
    // Reports failure through the error code instead of throwing, since an exception leaving a
    // destructor would end the process.
    std::filesystem::remove_all(dir, ignored);
  }
  // A copy would remove the same folder a second time, possibly while the other object is still
  // using it.
  RunLogFile(const RunLogFile&) = delete;
  RunLogFile& operator=(const RunLogFile&) = delete;

  // Reads the file afresh on every call, so it can be used while the log is open. A missing file
  // reads as empty text.
  std::string contents() const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::filesystem::path dir;
  std::string path;
};

VELK_CHECK_F("report::run_log::creates_with_permissions_less_umask", RunLogFile, file) {
  // The umask belongs to the whole process, so the previous value is put back before the asserts.
  // With 027 in force, a mode of 0666 is reduced to 0640.
  const mode_t previous = ::umask(027);
  {
    RunLog log = RunLog::open(file.path);
    log.log_result(result(TestOutcome::ok()));
  }
  ::umask(previous);
  struct stat info {};
  assert_eq(::stat(file.path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode holds besides the permissions.
  expect_eq(info.st_mode & 0777, 0640u);
  expect_eq(file.contents(), "ok " + std::string(kName) + "\n");
}

VELK_CHECK_F("report::run_log::truncates_an_existing_file", RunLogFile, file) {
  // The temporary stream closes at the end of this statement, so the old text is in the file
  // before the log is opened.
  std::ofstream(file.path) << "an older and much longer log\nwith two lines\n";
  RunLog log = RunLog::open(file.path);
  // Checked before the first line is logged: opening empties the file, not writing.
  expect_eq(file.contents(), "");
  TestDescriptor d;
  d.name = kName;
  log.log_listed(d, "test");
  log.log_result(result(TestOutcome::ok(), 1ms));
  // Nothing is buffered: the lines are in the file while the log is still open.
  expect_eq(file.contents(), "test " + std::string(kName) + "\nok " + kName + " <0.001s>\n");
}

// The descriptor of the log that refers to `path`, or -1.
int descriptor_of(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    // Entries can vanish while the folder is read. With an error code, a link that cannot be read
    // gives an empty path, which does not match.
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      // Entries in this folder are named after the descriptor number they stand for.
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

VELK_CHECK_F("report::run_log::never_takes_the_descriptor_of_a_closed_standard_stream", RunLogFile,
             file) {
  // Standard input stands in for the three: closing standard output would silence the test.
  const int saved = ::dup(0);
  // Checked before standard input is closed, because without the duplicate it could not be
  // restored.
  assert_ge(saved, 0);
  ::close(0);
  // Findings are kept outside the scope and checked after standard input is back, so a failed
  // check does not leave it closed.
  int log_fd = -1;
  int flags = -1;
  bool zero_stays_closed = false;
  {
    // The system hands out the lowest free descriptor, which is 0 here, so a plain open would land
    // on standard input.
    RunLog log = RunLog::open(file.path);
    // Asking for the flags of a closed descriptor fails with EBADF, which shows that 0 was left
    // free and not filled with something else.
    zero_stays_closed = ::fcntl(0, F_GETFD) == -1 && errno == EBADF;
    // The links under /proc show resolved paths, while the temporary folder may be reached through
    // a symbolic link, so the path is resolved first.
    log_fd = descriptor_of(std::filesystem::canonical(file.path).string());
    flags = log_fd >= 0 ? ::fcntl(log_fd, F_GETFD) : -1;
    log.log_result(result(TestOutcome::ok()));
  }
  ::dup2(saved, 0);
  ::close(saved);
  expect_true(zero_stays_closed);
  expect_ge(log_fd, 3);
  // Close-on-exec keeps the log from being inherited by programs that the process starts.
  expect_eq(flags, FD_CLOEXEC);
  expect_eq(file.contents(), "ok " + std::string(kName) + "\n");
}

VELK_CHECK_F("report::run_log::open_failure_is_an_output_error", RunLogFile, file) {
  // Opening creates the file but not its parent folder, so the system reports ENOENT.
  const OutputError missing_folder = assert_throws<OutputError>(
      [&] { return RunLog::open((file.dir / "missing" / "run.log").string()); });
  expect_eq(missing_folder.os_error(), ENOENT);
  // A folder cannot be opened for writing; the kind of error is checked here but not its number.
  expect_throws<OutputError>([&] { return RunLog::open(file.dir.string()); });
}

VELK_CHECK_F("report::run_log::write_failure_is_an_output_error", RunLogFile, file) {
  // Opening this Linux device works, but writing to it fails with ENOSPC, like a full disk.
  if (!std::filesystem::exists("/dev/full")) skip("no /dev/full");
  RunLog log = RunLog::open("/dev/full");
  // The error comes from the call that logs the line, not later on closing, because lines are not
  // buffered.
  const OutputError full =
      assert_throws<OutputError>([&] { log.log_result(result(TestOutcome::ok())); });
  expect_eq(full.os_error(), ENOSPC);
}

VELK_CHECK_F("report::run_log::moved_from_log_leaves_the_file_open_once", RunLogFile, file) {
  RunLog first = RunLog::open(file.path);
  // The second log takes over the open file, and the line written through it must arrive although
  // the first object still exists.
  RunLog second = std::move(first);
  second.log_result(result(TestOutcome::failure()));
  expect_eq(file.contents(), "failed " + std::string(kName) + "\n");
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
    // A missing seed is recorded as 0, so the check below passes 9 to see a real seed forwarded.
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
    // Gives a verdict that depends on the counters, so a check can tell that the outer writer
    // returns it unchanged.
    return counters.failed == 0;
  }
  void flush_before_wait() override { record("flush_before_wait"); }

  std::vector<std::string> calls;

 private:
  // Reads the log during the call itself; reading it afterwards could not show the order of
  // logging and forwarding.
  void record(const std::string& call) { calls.push_back(call + " | log: " + read_()); }
  std::function<std::string()> read_;
};

VELK_CHECK_F("report::run_log::logging_writer_logs_results_before_and_listings_after", RunLogFile,
             file) {
  RunLog log = RunLog::open(file.path);
  SnoopingWriter inner([&file] { return file.contents(); });
  // The log is passed as a pointer because it is optional; the check after this one passes null.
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
  // Makes the inner writer return false, which must come back through the outer one.
  counters.failed = 1;
  expect_true(!writer.run_finished(counters));
  // The call for the listed check still sees an empty log, so that line is written after
  // forwarding. The call for the finished check already sees "ok a", so a result is written first.
  // The other events add nothing to the log.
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
  expect_eq(inner.calls, expected);
}

VELK_CHECK_F("report::run_log::logging_writer_without_log_only_forwards", RunLogFile, file) {
  SnoopingWriter inner([] { return std::string(); });
  // With a null log the calls and the verdict still pass through.
  LoggingReportWriter writer(inner, nullptr);
  TestDescriptor d;
  d.name = "a";
  writer.check_listed(d, "benchmark");
  writer.check_finished(result(TestOutcome::ok()), RunCounters{});
  expect_true(writer.run_finished(RunCounters{}));
  expect_eq(inner.calls.size(), 3u);
  // The fixture just provides a path here, and no file may appear at it.
  expect_true(!std::filesystem::exists(file.path));
}

}  // namespace
}  // namespace velk
