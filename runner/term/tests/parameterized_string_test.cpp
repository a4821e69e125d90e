#include "runner/term/parameterized_string.h"

#include <gtest/gtest.h>

#include <vector>

namespace velk {
namespace {

struct ExpandCase {
  std::string_view input;
  std::vector<TermParameter> parameters;
  std::string_view expected;  // the bytes, or the start of the error message
  bool is_error = false;
};

std::ostream& operator<<(std::ostream& os, const ExpandCase& c) {
  return os << "\"" << c.input << "\"";
}

const std::int32_t kMin = INT32_MIN;

const ExpandCase kCases[] = {
    // Plain text and escapes.
    {"abc", {}, "abc"},
    {"", {}, ""},
    {"100%%", {}, "100%"},
    {"a$<5*/>b", {}, "a$<5*/>b"},
    {"\x1b[3%p1%dm", {1}, "\x1b[31m"},
    // Parameters: missing ones are 0, only %p1..%p9 exist.
    {"%p1%d;%p2%d;%p9%d", {7, 8, 1, 2, 3, 4, 5, 6, 9}, "7;8;9"},
    {"%p3%d", {1}, "0"},
    {"%p0", {}, "%p needs a parameter number", true},
    {"%p", {}, "%p needs a parameter number", true},
    // %c writes the low byte, NUL included.
    {"%p1%c%p2%c", {65, 0x141}, "AA"},
    {"%p1%c", {0}, std::string_view("\0", 1)},
    // Integer formats.
    {"%p1%d|%p1%o|%p1%x|%p1%X", {255}, "255|377|ff|FF"},
    {"%p1%d|%p1%x|%p1%o", {-1}, "-1|ffffffff|37777777777"},
    {"%p1%d", {kMin}, "-2147483648"},
    {"%p1%3d|%p1%03d|%p1%:-3d|", {5}, "  5|005|5  |"},
    {"%p1%.3d|%p1%5.3d|%p1%05.3d", {7}, "007|  007|  007"},
    {"%p1%.0d|%p1%.d|", {0}, "||"},
    {"%p1%:+d|%p1% d|%p1%:+ d", {5}, "+5| 5|+5"},
    {"%p1%:+d|%p1% d", {-5}, "-5|-5"},
    {"%p1%#x|%p1%#X|%p1%#o", {255}, "0xff|0XFF|0377"},
    {"%p1%#x|%p1%#o", {0}, "0|0"},
    {"%p1%#6x|%p1%:-#6x|%p1%#06x", {255}, "  0xff|0xff  |0x00ff"},
    {"%p1%05d|%p1%:-05d|", {-42}, "-0042|-42  |"},
    {"%p1%d", {std::string("t")}, "%d needs a number", true},
    // Texts.
    {"%p1%s|%p1%5s|%p1%:-5s|%p1%.2s", {std::string("abc")}, "abc|  abc|abc  |ab"},
    {"%p1%l%d", {std::string("hello")}, "5"},
    {"%p1%s", {3}, "%s needs a text", true},
    {"%p1%l", {3}, "%l needs a text", true},
    // Constants.
    {"%'A'%d %{42}%d %{0}%d", {}, "65 42 0"},
    {"%'%'%c", {}, "%"},
    {"%{2147483647}%d", {}, "2147483647"},
    {"%{2147483648}", {}, "integer constant out of range", true},
    {"%{-3}", {}, "malformed integer constant", true},
    {"%{12", {}, "malformed integer constant", true},
    {"%{}", {}, "empty integer constant", true},
    {"%'A", {}, "unterminated character constant", true},
    // Arithmetic, in postfix order: x y op is x op y.
    {"%{7}%{3}%-%d %{7}%{3}%/%d %{7}%{3}%m%d %{7}%{3}%*%d %{7}%{3}%+%d", {}, "4 2 1 21 10"},
    {"%{-7}%{2}%/%d", {}, "malformed", true},
    {"%p1%{2}%/%d %p1%{2}%m%d", {-7}, "-3 -1"},
    {"%p1%{1}%+%d", {INT32_MAX}, "-2147483648"},
    {"%p1%{1}%-%d", {kMin}, "2147483647"},
    {"%p1%{65536}%*%d", {65536}, "0"},
    {"%p1%p2%/%d %p1%p2%m%d", {kMin, -1}, "-2147483648 0"},
    {"%{1}%{0}%/", {}, "division by zero in %/", true},
    {"%{1}%{0}%m", {}, "division by zero in %m", true},
    // Bit and logical operations.
    {"%{12}%{10}%&%d %{12}%{10}%|%d %{12}%{10}%^%d", {}, "8 14 6"},
    {"%{1}%{2}%=%d%{2}%{2}%=%d %{1}%{2}%<%d%{1}%{2}%>%d", {}, "01 10"},
    {"%{3}%{0}%A%d%{3}%{2}%A%d %{0}%{0}%O%d%{0}%{5}%O%d", {}, "01 01"},
    {"%{0}%!%d%{9}%!%d %{0}%~%d", {}, "10 -1"},
    // %i adds one to the first two parameters only.
    {"%i%p1%d;%p2%d;%p3%d", {1, 2, 3}, "2;3;3"},
    {"\x1b[%i%p1%d;%p2%dH", {}, "\x1b[1;1H"},
    // Variables: dynamic ones start at 0 in every expansion.
    {"%ga%d%p1%Pa%ga%d%gz%d", {5}, "050"},
    {"%p1%PZ%gZ%d", {9}, "9"},
    {"%P1", {}, "%P needs a variable name", true},
    {"%g", {}, "%g needs a variable name", true},
    // Conditionals.
    {"%?%p1%tyes%eno%;", {1}, "yes"},
    {"%?%p1%tyes%eno%;", {0}, "no"},
    {"%?%p1%tyes%;!", {0}, "!"},
    {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {2}, "two"},
    {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {1}, "one"},
    {"%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {3}, "other"},
    {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 0}, "B."},
    {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {0, 1}, "C."},
    {"%?%p1%t%'%'%c%;x", {0}, "x"},
    {"%?%p1%t%%;%eE%;", {0}, "E"},
    {"%?%p1%tyes", {0}, ""},
    {"%?%p1%tyes%eno", {1}, "yes"},
    {"%?%p1%t%p2%s%;", {0, 5}, ""},
    // A real sgr, with every parameter 0 and with bold and underline.
    {"\x1b[0%?%p6%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;m", {}, "\x1b[0m"},
    {"\x1b[0%?%p6%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;m", {0, 1, 0, 0, 0, 1}, "\x1b[0;1;4m"},
    // Errors.
    {"%+", {}, "missing operand for %+", true},
    {"%{1}%+", {}, "missing operand for %+", true},
    {"%d", {}, "missing operand for %d", true},
    {"%t", {}, "missing operand for %t", true},
    {"%Z", {}, "unsupported operation %Z", true},
    {"%u", {}, "unsupported operation %u", true},
    {"ab%", {}, "incomplete % operation", true},
    {"%p1%5", {1}, "malformed format", true},
    {"%p1%:5c", {1}, "malformed format", true},
    {"%p1%10001d", {1}, "field width or precision above 10000", true},
    {"%p1%.99999999999999999999d", {1}, "field width or precision above 10000", true},
};

class Expand : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(Expand, MatchesTheTerminfoLanguage) {
  const auto& c = GetParam();
  StaticVariables statics;
  const auto result = expand_parameterized(c.input, c.parameters, statics);
  if (c.is_error) {
    ASSERT_TRUE(std::holds_alternative<ExpansionError>(result))
        << "expanded to " << std::get<std::string>(result);
    EXPECT_TRUE(std::get<ExpansionError>(result).message.starts_with(c.expected))
        << std::get<ExpansionError>(result).message;
  } else {
    ASSERT_TRUE(std::holds_alternative<std::string>(result))
        << std::get<ExpansionError>(result).message;
    EXPECT_EQ(std::get<std::string>(result), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Expand, ::testing::ValuesIn(kCases));

TEST(ExpandParameterized, StaticVariablesPersistAndDynamicOnesDoNot) {
  StaticVariables statics;
  const std::vector<TermParameter> four = {4};
  ASSERT_EQ(std::get<std::string>(expand_parameterized("%p1%PA%p1%Pa", four, statics)), "");
  EXPECT_EQ(std::get<std::string>(expand_parameterized("%gA%d,%ga%d", {}, statics)), "4,0");
  EXPECT_EQ(statics.values[0], 4);
}

TEST(ExpandParameterized, BoundsHugeOutputAndDeepStacks) {
  StaticVariables statics;
  std::string wide;
  for (int k = 0; k < 7; ++k) wide += "%p1%10000d";
  const std::vector<TermParameter> one = {1};
  const auto too_long = expand_parameterized(wide, one, statics);
  ASSERT_TRUE(std::holds_alternative<ExpansionError>(too_long));
  EXPECT_EQ(std::get<ExpansionError>(too_long).message, "the expansion is longer than 65536 bytes");

  std::string text(kMaxExpansionSize + 1, 'x');
  EXPECT_TRUE(std::holds_alternative<ExpansionError>(expand_parameterized(text, {}, statics)));
  text.pop_back();
  EXPECT_EQ(std::get<std::string>(expand_parameterized(text, {}, statics)).size(),
            kMaxExpansionSize);

  std::string deep;
  for (std::size_t k = 0; k < kMaxStackDepth; ++k) deep += "%p1";
  EXPECT_TRUE(std::holds_alternative<std::string>(expand_parameterized(deep, one, statics)));
  const auto too_deep = expand_parameterized(deep + "%p1", one, statics);
  ASSERT_TRUE(std::holds_alternative<ExpansionError>(too_deep));
  EXPECT_EQ(std::get<ExpansionError>(too_deep).message, "the stack is deeper than 64 values");
}

struct PaddingCase {
  std::string_view input;
  std::string_view expected;
};

std::ostream& operator<<(std::ostream& os, const PaddingCase& c) {
  return os << "\"" << c.input << "\"";
}

const PaddingCase kPadding[] = {
    // Padding specifications go, wherever they stand.
    {"\x1b[m\x0f$<2>", "\x1b[m\x0f"},
    {"$<5>a$<10>b$<0>", "ab"},
    {"a$<5*>b", "ab"},
    {"a$<5/>b", "ab"},
    {"a$<5*/>b$<5/*>c", "abc"},
    {"a$<1.5>b$<20.0*/>c", "abc"},
    {"$<2>$<3>", ""},
    // Everything else is text, byte for byte.
    {"", ""},
    {"a$", "a$"},
    {"$<", "$<"},
    {"a$<5", "a$<5"},
    {"$<x>", "$<x>"},
    {"$<>", "$<>"},
    {"$<*>", "$<*>"},
    {"$<.5>", "$<.5>"},
    {"$<1.>", "$<1.>"},
    {"$<1.25>", "$<1.25>"},
    {"$<5**>", "$<5**>"},
    {"$<5//>", "$<5//>"},
    {"$<5*x>", "$<5*x>"},
    {"$<-5>", "$<-5>"},
    {"$ <5>", "$ <5>"},
    {"$$<5>", "$"},
    {"$<$<5>>", "$<>"},
    {"100$", "100$"},
};

class Padding : public ::testing::TestWithParam<PaddingCase> {};

TEST_P(Padding, IsRemovedOnlyWhenWellFormed) {
  EXPECT_EQ(remove_padding(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Padding, ::testing::ValuesIn(kPadding));

}  // namespace
}  // namespace velk
