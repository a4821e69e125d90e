#include "protocol/abort_message.h"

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
  const std::string head = "\nthread 'mod::check' (41) panicked at src/a.cpp:3:5:\n";
  const std::string note =
      "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n";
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
    EXPECT_EQ(abort_message_in_output(c.output, "mod::check"), c.expected) << c.label;
  }
}

// A check may print anything, all of it on one line: a 4 MiB line of report heads is read in one
// pass (searching the line again from each of its heads took minutes).
TEST(AbortMessageInOutput, ReadsALongLineOfReportHeadsOnce) {
  std::string output;
  while (output.size() < (std::size_t{4} << 20)) output += "thread 'mod::check' (41) panicked at ";
  output += "\nthe message\n";
  EXPECT_EQ(abort_message_in_output(output, "mod::check"), "the message");
}

TEST(FailedExpectationsInOutput, ReadsEachExpectationReportWithItsPosition) {
  const std::string head = "thread 'mod::check' (41) panicked at ";
  const std::string note =
      "note: run with `VELK_BACKTRACE=1` environment variable to display a backtrace\n";
  using Found = std::vector<ReportedExpectation>;
  const struct {
    const char* label;
    std::string output;
    Found expected;
  } cases[] = {
      {"no report", "just printing\n", {}},
      {"two, the first with the note, the second with what the check printed next",
       "\n" + head +
           "src/a.cpp:18:18:\nexpectation `left == right` failed\n  left: 2\n right: 3\n" + note +
           "\n" + head + "src/a.cpp:19:20:\nexpectation failed: second\nwent on\n",
       {{"src/a.cpp:18:18", "expectation `left == right` failed\n  left: 2\n right: 3"},
        {"src/a.cpp:19:20", "expectation failed: second\nwent on"}}},
      {"an abort's report is no expectation",
       "\n" + head + "src/a.cpp:3:5:\nexpectation `x` failed\n\n" + head +
           "src/a.cpp:4:5:\nassertion failed: stopped here\n",
       {{"src/a.cpp:3:5", "expectation `x` failed"}}},
      {"a started thread's, before a backtrace",
       "\nthread '<unnamed>' (42) panicked at src/b.cpp:29:42:\nexpectation `left < right` "
       "failed: from the worker\nstack backtrace:\n   0: f\n",
       {{"src/b.cpp:29:42", "expectation `left < right` failed: from the worker"}}},
      {"a report right after a report's message",
       head + "a:1:1:\nexpectation failed: one\n" + head + "a:2:1:\nexpectation failed: two",
       {{"a:1:1", "expectation failed: one"}, {"a:2:1", "expectation failed: two"}}},
      {"a head cut off, or with no message", head + "a:1:1:\n" + head + "a:2", {}},
      {"a line that only mentions the words", "expectation ) panicked at x:\nexpectation\n", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(failed_expectations_in_output(c.output), c.expected) << c.label;
  }
}

TEST(FailedExpectationCount, ReadsOnlyTheRunnersCountMessage) {
  const std::pair<const char*, std::optional<unsigned long long>> cases[] = {
      {"1 expectation failed", 1},
      {"2 expectations failed", 2},
      {"7 expectations failed", 7},
      {"1 expectations failed", std::nullopt},
      {"2 expectation failed", std::nullopt},
      {"expectations failed", std::nullopt},
      {"-2 expectations failed", std::nullopt},
      {"2 expectations failed: more", std::nullopt},
      {"assertion failed: stopped here", std::nullopt},
      {"", std::nullopt},
      {"99999999999999999999999 expectations failed", std::nullopt},
  };
  for (const auto& [message, count] : cases) {
    EXPECT_EQ(failed_expectation_count(message), count) << message;
  }
}

}  // namespace
}  // namespace velk::ci
