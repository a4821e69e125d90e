/*
 * Checks the exact messages of the assertions and the text debug_form gives for values of many
 * types. Assertion rows hold a lambda that abort_message runs, and its result is compared with the
 * expected message, or with nothing when the assertion should hold. The geometry types differ in
 * whether they are aggregates, trivially copyable or streamable, so each leads debug_form to
 * another kind of output. Assertion messages show their operands in those same forms, so a change
 * to debug_form can break expectations in all three tests.
 */
#include "velk/assertions.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "runner/cli/tests/abort_capture.h"

namespace geometry {
// Values without a stream operator.
struct Point {
  int x = 0;
  int y = 0;
  // Compares x and y in turn; assert_eq on two Points depends on it. Being a friend, it leaves
  // Point an aggregate.
  friend bool operator==(const Point&, const Point&) = default;
};
// Mixes nested aggregates with a string, so its form has to recurse: {{1, 2}, {3, 4}, "s"}.
struct Segment {
  Point from;
  Point to;
  std::string name;
};
// Green has the value 1 and is expected as geometry::Colour(1): the type's name with the number,
// not the enumerator's name.
enum class Colour { Red, Green };
// An unscoped enum converts to int by itself, yet its form must still name the type: kSquare reads
// geometry::Shape(2), not 2.
enum Shape { kCircle, kTriangle, kSquare };
// Not an aggregate, trivially copyable: shown by its bytes.
class Opaque {
 public:
  explicit Opaque(int bits) : bits_(bits) {}
  int bits() const { return bits_; }

 private:
  // Being private, it keeps the type from being an aggregate; being an int, it leaves the type
  // trivially copyable.
  int bits_;
};
// Neither: shown by its name alone.
class Owner {
 public:
  Owner() : text_("owned") {}

 private:
  // A std::string member makes the type not trivially copyable, so there are no plain bytes to
  // show.
  std::string text_;
};

// Values with one.
enum class Mood { Calm };
// Declared beside the enum in its namespace, so that argument-dependent lookup finds it from velk.
std::ostream& operator<<(std::ostream& out, Mood) { return out << "calm"; }
// Also an aggregate, so the expected "tag#5" instead of "{5}" shows that a stream operator takes
// precedence over the member list.
struct Tagged {
  int tag;
};
std::ostream& operator<<(std::ostream& out, const Tagged& tagged) {
  return out << "tag#" << tagged.tag;
}
}  // namespace geometry

namespace velk {
namespace {

using geometry::Colour;
using geometry::Mood;
using geometry::Opaque;
using geometry::Owner;
using geometry::Point;
using geometry::Segment;
using geometry::Tagged;
using testing::abort_message;

// One row of a table. The action is stored, not run, while the table is built, so a failing
// assertion ends only its own call inside abort_message and the loop goes on to the next row.
struct AssertionCase {
  const char* what;
  std::function<void()> action;
  std::optional<std::string> message;  // nothing: the assertion holds
};

// Equal operands mark the boundary: 2 and 2 must fail assert_lt but satisfy assert_le and
// assert_ge. A caller's message goes on the first line after "failed: ", ahead of the operands,
// while assert_true has no operand lines at all.
TEST(Assertions, HoldOrAbortWithTheirOperatorAndBothOperands) {
  const std::vector<AssertionCase> cases = {
      {"lt holds", [] { assert_lt(1, 2); }, std::nullopt},
      {"lt equal", [] { assert_lt(2u, 2u); },
       "assertion `left < right` failed\n  left: 2\n right: 2"},
      {"le holds on equal", [] { assert_le(2, 2); }, std::nullopt},
      {"le", [] { assert_le(3, 2); }, "assertion `left <= right` failed\n  left: 3\n right: 2"},
      {"gt holds", [] { assert_gt(3, 2); }, std::nullopt},
      {"gt", [] { assert_gt(std::string("a"), std::string("b")); },
       "assertion `left > right` failed\n  left: \"a\"\n right: \"b\""},
      {"ge holds on equal", [] { assert_ge(2, 2); }, std::nullopt},
      {"ge with message", [] { assert_ge(1, 2, "too few"); },
       "assertion `left >= right` failed: too few\n  left: 1\n right: 2"},
      {"eq keeps its shape", [] { assert_eq(1, 2, "differ"); },
       "assertion `left == right` failed: differ\n  left: 1\n right: 2"},
      {"true holds", [] { assert_true(true); }, std::nullopt},
      {"true", [] { assert_true(1 > 2); }, "assertion failed"},
      {"true with message", [] { assert_true(false, "queue not drained"); },
       "assertion failed: queue not drained"},
  };
  for (const AssertionCase& c : cases) {
    // Both sides are optional, so one comparison covers both directions: an assertion that wrongly
    // holds and one that wrongly aborts each give a mismatch.
    EXPECT_EQ(abort_message(c.action), c.message) << c.what;
  }
}

struct FormCase {
  const char* what;
  // Rendered while the table is built, which lets one table mix values of unrelated types: the
  // loop sees only strings.
  std::string form;
  std::string expected;
};

TEST(DebugForm, EveryKindOfValueReads) {
  // A named object, needed only for its address in the pointer check after the loop.
  const int answer = 42;
  // Floating-point values are expected in the shortest form that reads back as the same value: 0.1
  // + 0.2 gives 0.30000000000000004, while 0.1f stays 0.1 because it is rendered as a float. A
  // char reads as its code, so 'a' is 97, also inside a tuple. The string_view is given its length
  // of 3 so that the NUL in the middle is kept. The bytes of 0x0102 are expected as 02 01 00 00,
  // the order of a little-endian machine with a four-byte int.
  const FormCase cases[] = {
      {"int", debug_form(-7), "-7"},
      {"unsigned", debug_form(7u), "7"},
      {"bool", debug_form(true), "true"},
      {"char as its code", debug_form('a'), "97"},
      {"double, shortest", debug_form(0.1 + 0.2), "0.30000000000000004"},
      {"double, short", debug_form(0.3), "0.3"},
      {"double, whole", debug_form(2.0), "2"},
      {"double, large", debug_form(1e100), "1e+100"},
      {"float as float", debug_form(0.1f), "0.1"},
      {"nan", debug_form(std::numeric_limits<double>::quiet_NaN()), "nan"},
      {"infinity", debug_form(-std::numeric_limits<double>::infinity()), "-inf"},
      {"literal", debug_form("a\n"), "\"a\\n\""},
      {"std::string", debug_form(std::string("say \"hi\"")), "\"say \\\"hi\\\"\""},
      {"string_view", debug_form(std::string_view("a\0b", 3)), "\"a\\0b\""},
      {"char pointer", debug_form(static_cast<const char*>("x")), "\"x\""},
      {"null char pointer", debug_form(static_cast<const char*>(nullptr)), "nullptr"},
      {"nullptr", debug_form(nullptr), "nullptr"},
      {"null pointer", debug_form(static_cast<const int*>(nullptr)), "nullptr"},
      {"vector", debug_form(std::vector<int>{1, 2, 3}), "[1, 2, 3]"},
      {"vector of texts", debug_form(std::vector<std::string>{"a\"b"}), "[\"a\\\"b\"]"},
      {"array", debug_form(std::array<double, 2>{0.5, 0.1}), "[0.5, 0.1]"},
      {"optional", debug_form(std::optional<int>(4)), "Some(4)"},
      {"empty optional", debug_form(std::optional<int>()), "None"},
      {"nullopt", debug_form(std::nullopt), "None"},
      {"variant", debug_form(std::variant<int, std::string>("v")), "\"v\""},
      {"pair", debug_form(std::pair<int, std::string>(1, "one")), "(1, \"one\")"},
      {"tuple", debug_form(std::tuple<int, double, char>(1, 0.5, 'c')), "(1, 0.5, 99)"},
      {"aggregate", debug_form(Point{3, 4}), "{3, 4}"},
      {"nested aggregate", debug_form(Segment{{1, 2}, {3, 4}, "s"}), "{{1, 2}, {3, 4}, \"s\"}"},
      {"scoped enum", debug_form(Colour::Green), "geometry::Colour(1)"},
      {"plain enum", debug_form(geometry::kSquare), "geometry::Shape(2)"},
      {"enum with a stream form", debug_form(Mood::Calm), "calm"},
      {"streamable", debug_form(Tagged{5}), "tag#5"},
      {"unprintable, trivially copyable", debug_form(Opaque(0x0102)),
       "<geometry::Opaque> (4 bytes: 02 01 00 00)"},
      {"unprintable", debug_form(Owner()), "<geometry::Owner>"},
  };
  for (const FormCase& c : cases) EXPECT_EQ(c.form, c.expected) << c.what;
  // The address differs from run to run, so only its prefix can be checked.
  EXPECT_EQ(std::string(debug_form(&answer)).substr(0, 2), "0x");
  // Two unequal opaque values must not read alike, or a failed comparison would show the same text
  // on both sides; here the first byte differs, 01 against 02.
  EXPECT_NE(std::string(debug_form(Opaque(1))), std::string(debug_form(Opaque(2))));
}

// The float_eq rows sit on both sides of the limit. Doubles just above 1 are about 2.22e-16 apart,
// so 1.0000000000000009 is 4 steps from 1 and holds, while 1.0000000000000011 is 5 steps away and
// fails. A float and a double are compared as doubles, which is why 0.1f against 0.1 is 107374182
// steps apart. The text for the invalid regex is taken from a std::regex_error with the same code,
// so the row does not depend on the library's wording.
TEST(Assertions, NewAssertionsHoldOrAbortWithTheirMessages) {
  const std::vector<AssertionCase> cases = {
      {"eq on doubles shows the shortest forms", [] { assert_eq(0.1 + 0.2, 0.3); },
       "assertion `left == right` failed\n  left: 0.30000000000000004\n right: 0.3"},
      {"eq on aggregates",
       [] {
         // An aggregate is not a range: only the two operands are shown, with no line for the
         // member that differs.
         assert_eq(Point{1, 2}, Point{1, 3});
       },
       "assertion `left == right` failed\n  left: {1, 2}\n right: {1, 3}"},
      {"eq on ranges names the first difference",
       [] {
         // Elements 0 agree and elements 1 are 2 and 5, so index 1 is named. The lengths match, so
         // no line mentions them.
         assert_eq(std::vector<int>{1, 2, 3}, std::vector<int>{1, 5, 3});
       },
       "assertion `left == right` failed\n  left: [1, 2, 3]\n right: [1, 5, 3]\n"
       "  first difference at index 1\n  left[1]: 2\n right[1]: 5"},
      {"eq on ranges of different lengths",
       [] {
         // The shared elements agree, so the report gives the lengths 2 and 3 and the element that
         // only the right side has, at index 2.
         assert_eq(std::vector<int>{1, 2}, std::vector<int>{1, 2, 7});
       },
       "assertion `left == right` failed\n  left: [1, 2]\n right: [1, 2, 7]\n"
       "  lengths differ: 2 != 3\n right[2]: 7"},
      {"eq on a longer left range",
       [] {
         // The mirror case: the extra element is on the left, so the last line names left[1].
         assert_eq(std::vector<std::string>{"a", "b"}, std::vector<std::string>{"a"}, "m");
       },
       "assertion `left == right` failed: m\n  left: [\"a\", \"b\"]\n right: [\"a\"]\n"
       "  lengths differ: 2 != 1\n  left[1]: \"b\""},
      {"eq on texts has no range lines", [] { assert_eq(std::string("ab"), std::string("ac")); },
       "assertion `left == right` failed\n  left: \"ab\"\n right: \"ac\""},
      {"near holds", [] { assert_near(1.0, 1.05, 0.1); }, std::nullopt},
      {"near", [] { assert_near(1.0, 1.5, 0.25); },
       "assertion `|left - right| <= tolerance` failed\n  left: 1\n right: 1.5\n"
       "  difference: 0.5\n  tolerance: 0.25"},
      {"near with message on NaN",
       [] { assert_near(std::numeric_limits<double>::quiet_NaN(), 1.0, 1.0, "no value"); },
       "assertion `|left - right| <= tolerance` failed: no value\n  left: nan\n right: 1\n"
       "  difference: nan\n  tolerance: 1"},
      {"float_eq holds within 4 ulps", [] { assert_float_eq(0.1 + 0.2, 0.3); }, std::nullopt},
      {"float_eq holds on floats", [] { assert_float_eq(0.1f + 0.2f, 0.3f); }, std::nullopt},
      {"float_eq holds across zero", [] { assert_float_eq(0.0, -0.0); }, std::nullopt},
      {"float_eq holds at 4 ulps", [] { assert_float_eq(1.0, 1.0000000000000009); }, std::nullopt},
      {"float_eq fails at 5 ulps", [] { assert_float_eq(1.0, 1.0000000000000011); },
       "assertion `left == right within 4 ulps` failed\n  left: 1\n right: 1.000000000000001\n"
       "  difference: 1.1102230246251565e-15 (5 ulps)"},
      {"float_eq on floats", [] { assert_float_eq(1.0f, 1.001f, "f"); },
       "assertion `left == right within 4 ulps` failed: f\n  left: 1\n right: 1.001\n"
       "  difference: 0.0010000467 (8389 ulps)"},
      {"float_eq compares whole numbers as doubles", [] { assert_float_eq(1, 1.0f); },
       std::nullopt},
      {"float_eq compares a float and a double as doubles", [] { assert_float_eq(0.1f, 0.1); },
       "assertion `left == right within 4 ulps` failed\n  left: 0.10000000149011612\n"
       " right: 0.1\n  difference: 1.4901161138336505e-09 (107374182 ulps)"},
      {"float_eq never holds on NaN",
       [] {
         // NaN equals nothing, itself included, so even identical operands must fail. The
         // difference is NaN too, and no count of ulps follows it.
         assert_float_eq(std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::quiet_NaN());
       },
       "assertion `left == right within 4 ulps` failed\n  left: nan\n right: nan\n"
       "  difference: nan"},
      {"contains holds on text", [] { assert_contains(std::string("haystack"), "st"); },
       std::nullopt},
      {"contains holds on a character", [] { assert_contains("abc", 'c'); }, std::nullopt},
      {"contains holds on a range",
       [] {
         assert_contains(std::vector<int>{1, 2}, 2);
       },
       std::nullopt},
      {"contains on text", [] { assert_contains(std::string_view("hay\n"), "needle"); },
       "assertion `text contains part` failed\n  text: \"hay\\n\"\n  part: \"needle\""},
      {"contains on a range",
       [] {
         // A range gets its own wording, "range contains value", where text reads "text contains
         // part".
         assert_contains(std::vector<int>{1, 2}, 3, "absent");
       },
       "assertion `range contains value` failed: absent\n range: [1, 2]\n value: 3"},
      {"starts_with holds", [] { assert_starts_with("prefix-rest", "prefix"); }, std::nullopt},
      {"starts_with", [] { assert_starts_with(std::string("abc"), "b"); },
       "assertion `text starts with prefix` failed\n  text: \"abc\"\nprefix: \"b\""},
      {"ends_with holds", [] { assert_ends_with("file.cpp", ".cpp"); }, std::nullopt},
      {"ends_with", [] { assert_ends_with("file.cpp", ".h", "a header"); },
       "assertion `text ends with suffix` failed: a header\n  text: \"file.cpp\"\nsuffix: \".h\""},
      {"matches holds on the whole text",
       [] { assert_matches("2024-01-31", R"(\d{4}-\d\d-\d\d)"); }, std::nullopt},
      {"matches is whole-text", [] { assert_matches("x2024", R"(\d+)"); },
       "assertion `text matches regex` failed\n  text: \"x2024\"\n regex: \"\\\\d+\""},
      {"matches with an invalid regex", [] { assert_matches("a", "(", "bad"); },
       "assertion `text matches regex` failed: bad\n  text: \"a\"\n regex: \"(\"\n error: " +
           std::string(std::regex_error(std::regex_constants::error_paren).what())},
  };
  for (const AssertionCase& c : cases) {
    EXPECT_EQ(abort_message(c.action), c.message) << c.what;
  }
}

}  // namespace
}  // namespace velk
