/*
 * Checks the reader of the answer that lists hung checks. An answer is a run of entries closed by
 * "end" and a line feed, and anything incomplete or left over makes the whole answer nothing.
 */
#include "protocol/hang_answer.h"

#include <velk/velk.h>

#include <optional>
#include <string>
#include <vector>

namespace velk::ci {
namespace {

using namespace std::string_literals;

// The header gives the byte sizes of name, output and backtrace: "hung 4 5 17" takes "m::a",
// "hello" and the 17 bytes of "stack backtrace:" with its line feed.
struct Case {
  const char* name;
  std::string text;
  std::optional<std::vector<HungCheck>> expected;
};

// Each check is read by its sizes, and the answer needs its end.
const Case kCases[] = {
    {"no_check_running", "end\n", std::vector<HungCheck>{}},
    {"one_check", "hung 4 5 17\nm::ahellostack backtrace:\nend\n",
     std::vector<HungCheck>{{"m::a", "hello", "stack backtrace:\n"}}},
    {"output_holding_the_words_of_the_answer", "hung 1 9 0\nxend\nhung end\n",
     std::vector<HungCheck>{{"x", "end\nhung ", ""}}},
    {"bytes_of_any_kind", "hung 2 2 0\n\0\n\xff\nend\n"s,
     std::vector<HungCheck>{{"\0\n"s, "\xff\n", ""}}},
    {"not_ended_yet", "hung 1 0 0\nx", std::nullopt},
    {"cut_inside_a_check", "hung 1 5 0\nxab", std::nullopt},
    {"sizes_that_are_no_numbers", "hung a 0 0\nend\n", std::nullopt},
    {"something_after_the_end", "end\nmore", std::nullopt},
    {"empty", "", std::nullopt},
};

// An empty list is a valid answer.
VELK_CHECK_CASES("ci::protocol::hang_answer::read", kCases,
                 [](const Case& c) { expect_eq(read_hang_answer(c.text), c.expected); });

}  // namespace
}  // namespace velk::ci
