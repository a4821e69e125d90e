/*
 * Runs WholeReplacement and write_report_file on real files: two writers of one path, a
 * replacement given up before its commit, and the permissions of a new report. Each check works in
 * a ReportFolder of its own. The first two read back the report's content and also the names in
 * the folder, so that a temporary file left behind fails them as well.
 */
#include "ci/report/report_file.h"

#include <sys/stat.h>
#include <velk/velk.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace velk::ci {
namespace {

// A fresh folder of its own for each check, removed after it.
class ReportFolder {
 public:
  ReportFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velk-report-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in pattern, so folder_ can be taken from it
    // only after this call.
    assert_true(::mkdtemp(pattern.data()) != nullptr, std::strerror(errno));
    folder_ = pattern;
  }
  ~ReportFolder() { std::filesystem::remove_all(folder_); }
  // A copy would remove the same folder a second time, perhaps while the other object still uses
  // it.
  ReportFolder(const ReportFolder&) = delete;
  ReportFolder& operator=(const ReportFolder&) = delete;

  std::string path() const { return (folder_ / "report.xml").string(); }

  // A missing report reads as an empty string, just like an empty one.
  std::string content() const {
    std::ifstream in(path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The order of a directory listing is unspecified, so the result can be compared directly only
  // while one name is expected.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      found.push_back(entry.path().filename().string());
    }
    return found;
  }

 private:
  std::filesystem::path folder_;
};

// Permissions read as they are written.
std::string octal(unsigned value) {
  // A 32-bit value takes at most 11 octal digits, so with the leading zero and the terminator 13
  // bytes are enough.
  char text[16];
  std::snprintf(text, sizeof text, "0%o", value);
  return text;
}

enum Step { OpenA, OpenB, WriteA, WriteB, CommitA, CommitB };

struct OrderCase {
  const char* name;
  // Each writer's own steps must stay in the order open, write, commit; only the interleaving of
  // the two varies.
  std::vector<Step> steps;
  std::string report;
};

// Two runs given one report path, their steps interleaved as a scheduler may interleave them:
// both succeed, and the last to commit leaves its whole report.
const OrderCase kOrders[] = {
    {"b_commits_last", {OpenA, OpenB, WriteA, WriteB, CommitA, CommitB}, "document of B"},
    {"a_commits_last", {OpenA, OpenB, WriteB, WriteA, CommitB, CommitA}, "document of A"},
    {"b_writes_after_a_commits", {OpenA, WriteA, OpenB, CommitA, WriteB, CommitB}, "document of B"},
    {"b_opens_first", {OpenB, OpenA, WriteA, CommitA, WriteB, CommitB}, "document of B"},
};

VELK_CHECK_CASES("ci::report::report_file::two_writers_of_one_path", kOrders,
                 [](const OrderCase& order) {
                   const ReportFolder folder;
                   WholeReplacement a;
                   WholeReplacement b;
                   for (const Step step : order.steps) {
                     VELK_CONTEXT("step", step);
                     bool done = false;
                     switch (step) {
                       case OpenA:
                         done = a.open(folder.path());
                         break;
                       case OpenB:
                         done = b.open(folder.path());
                         break;
                       case WriteA:
                         done = a.write("document of A");
                         break;
                       case WriteB:
                         done = b.write("document of B");
                         break;
                       case CommitA:
                         done = a.commit();
                         break;
                       case CommitB:
                         done = b.commit();
                         break;
                     }
                     // errno is that of the step just taken, so no other call may come between the
                     // switch and this line.
                     expect_true(done, std::strerror(errno));
                   }
                   expect_eq(folder.content(), order.report);
                   // Both writers are still alive here, so it is their commits, not their
                   // destructors, that must have left no other file.
                   expect_eq(folder.names(), std::vector<std::string>{"report.xml"});
                 });

VELK_CHECK_F("ci::report::report_file::a_replacement_not_committed_leaves_the_old_report",
             ReportFolder, folder) {
  assert_true(write_report_file(folder.path(), "old", "the report"));
  {
    // The inner scope destroys the replacement without a commit; what it wrote must be gone before
    // the folder is read below.
    WholeReplacement replacement;
    assert_true(replacement.open(folder.path()));
    assert_true(replacement.write("new"));
  }
  expect_eq(folder.content(), "old");
  expect_eq(folder.names(), std::vector<std::string>{"report.xml"});
}

// The umask belongs to the process, and checks run side by side on threads: one check alone sets
// it, trying each mask in turn.
VELK_CHECK_F("ci::report::report_file::a_new_report_has_the_permissions_of_a_plain_create",
             ReportFolder, folder) {
  for (const mode_t mask : {022, 077, 002}) {
    const std::string mask_text = octal(mask);
    VELK_CONTEXT("umask", mask_text);
    // Each round must create the file anew, since a report left from the mask before could pass on
    // its permissions. In the first round there is nothing to remove, which is no error.
    std::filesystem::remove(folder.path());
    const mode_t before = ::umask(mask);
    // The result is kept and asserted only once the old mask is back, so that a failure cannot
    // leave the process with the changed one.
    const bool written = write_report_file(folder.path(), "report", "the report");
    ::umask(before);
    assert_true(written);
    struct stat status {};
    assert_eq(::stat(folder.path().c_str(), &status), 0);
    // The masks 022, 077 and 002 give 0644, 0600 and 0664.
    expect_eq(octal(status.st_mode & 07777), octal(0666 & ~mask));
  }
}

}  // namespace
}  // namespace velk::ci
