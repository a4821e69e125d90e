/*
 * Feeds made-up output to abort_message_in_output and compares the message it returns. The table
 * joins a report head, a message and a closing note in different ways, with the check's thread and
 * a started thread as reporters. The last test uses one very long line.
 */
#include "ci/protocol/abort_message.h"

#include <gtest/gtest.h>

#include <string>

namespace velk::ci {
namespace {

struct Case {
  const char* label;
  std::string output;
  std::string expected;
};

TEST(AbortMessageInOutput, ReadsTheMessageOfTheReportThatFailedTheCheck) {
  // The leading line feed puts the head at the start of a line whatever comes before it; a head is
  // recognised only there.
  const std::string head = "\nthread 'mod::check' (41) panicked at src/a.cpp:3:5:\n";
  const std::string note =
      "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n";
  // The order of reports matters: the started thread's report comes after the check's own, so that
  // case fails if the latest report simply wins. Expected texts have no final line feed, since
  // those are trimmed.
  const Case cases[] = {
      {"no report", "just printing\n", ""},
      {"one line before the note", "before\n" + head + "plain exception\n" + note,
       "plain exception"},
      {"several lines", head + "assertion `left == right` failed\n  left: 1\n right: 2\n" + note,
       "assertion `left == right` failed\n  left: 1\n right: 2"},
      {"before a backtrace", head + "boom\nstack backtrace:\n   0: f\n", "boom"},
      {"a later report has no note", head + "first\n" + note + head + "second\n", "second"},
      {"the check's own thread wins over a thread it started",
       head + "own\n" + note + "\nthread '<unnamed>' (42) panicked at src/b.cpp:1:1:\nchild\n",
       "own"},
      {"else a started thread's report",
       "\nthread '<unnamed>' (42) panicked at src/b.cpp:1:1:\nchild\n" + note, "child"},
      {"a line that only mentions the words", "it ) panicked at nothing\n", ""},
      {"a head cut off at the end", "\nthread 'mod::check' (41) panicked at src/a.cpp", ""},
      {"words of a head inside a head's line",
       "thread 'mod::check' (41) panicked at a thread 'b' (1) panicked at c\nmine\n", "mine"},
  };
  for (const Case& c : cases) {
    // The label names the failing row, and EXPECT_EQ lets the remaining rows run.
    EXPECT_EQ(abort_message_in_output(c.output, "mod::check"), c.expected) << c.label;
  }
}

// A check may print anything, all of it on one line: a 4 MiB line of report heads is read in one
// pass (searching the line again from each of its heads took minutes).
TEST(AbortMessageInOutput, ReadsALongLineOfReportHeadsOnce) {
  std::string output;
  while (output.size() < (std::size_t{4} << 20)) output += "thread 'mod::check' (41) panicked at ";
  // This is the first line feed in the output, so every head before it leads to the same message.
  output += "\nthe message\n";
  EXPECT_EQ(abort_message_in_output(output, "mod::check"), "the message");
}

}  // namespace
}  // namespace velk::ci
