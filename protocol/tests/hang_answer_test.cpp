#include "protocol/hang_answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velk::ci {
namespace {

using namespace std::string_literals;

struct Case {
  const char* label;
  std::string text;
  std::optional<std::vector<HungCheck>> expected;
};

TEST(ReadHangAnswer, ReadsEachCheckByItsSizesAndNeedsTheEnd) {
  const Case cases[] = {
      {"no check running", "end\n", std::vector<HungCheck>{}},
      {"one check", "hung 4 5 17\nm::ahellostack backtrace:\nend\n",
       std::vector<HungCheck>{{"m::a", "hello", "stack backtrace:\n"}}},
      {"output holding the words of the answer", "hung 1 9 0\nxend\nhung end\n",
       std::vector<HungCheck>{{"x", "end\nhung ", ""}}},
      {"bytes of any kind", "hung 2 2 0\n\0\n\xff\nend\n"s,
       std::vector<HungCheck>{{"\0\n"s, "\xff\n", ""}}},
      {"not ended yet", "hung 1 0 0\nx", std::nullopt},
      {"cut inside a check", "hung 1 5 0\nxab", std::nullopt},
      {"sizes that are no numbers", "hung a 0 0\nend\n", std::nullopt},
      {"something after the end", "end\nmore", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_hang_answer(c.text), c.expected) << c.label;
  }
}

}  // namespace
}  // namespace velk::ci
