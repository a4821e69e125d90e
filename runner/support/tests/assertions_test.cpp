/*
 * Pins the exact text of failed assertions and of the debug forms they print. Each assertion runs
 * inside a callable given to abort_message, whose result is compared with the expected text, or
 * with nullopt where the assertion should return normally.
 */
#include "runner/support/assertions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runner/cli/tests/abort_capture.h"

namespace geometry {
// A value without a stream operator.
struct Point {
  int x = 0;
  int y = 0;
  // assert_eq needs only this equality; printing a Point must then fall through to the type-name
  // form.
  friend bool operator==(const Point&, const Point&) = default;
};
}  // namespace geometry

namespace velk {
namespace {

using geometry::Point;
using testing::abort_message;

// One row of the table: the assertion is wrapped in a callable so that it runs inside
// abort_message and not while the table is built.
struct AssertionCase {
  const char* what;
  std::function<void()> action;
  std::optional<std::string> message;  // nothing: the assertion holds
};

TEST(Assertions, HoldOrAbortWithTheirOperatorAndBothOperands) {
  // Equal operands tell strict from non-strict operators: 2u < 2u must abort, while 2 <= 2 and 2
  // >= 2 must hold.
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
    // The label identifies the failing row, as all rows share this line.
    EXPECT_EQ(abort_message(c.action), c.message) << c.what;
  }
}

TEST(DebugForm, ValuesWithoutAStreamOperatorStillRead) {
  EXPECT_EQ(debug_form(std::vector<int>{1, 2, 3}), "[1, 2, 3]");
  // Elements go through debug_form again, so a string inside a range is quoted and its inner quote
  // escaped.
  EXPECT_EQ(debug_form(std::vector<std::string>{"a\"b"}), "[\"a\\\"b\"]");
  EXPECT_EQ(debug_form(std::optional<int>(4)), "Some(4)");
  EXPECT_EQ(debug_form(std::optional<int>()), "None");
  EXPECT_EQ(debug_form(Point{1, 2}), "<geometry::Point>");
  // The two points differ only in y, yet both sides print the same, because the fallback shows the
  // type and not the value.
  EXPECT_EQ(abort_message([] {
              assert_eq(Point{1, 2}, Point{1, 3});
            }),
            "assertion `left == right` failed\n  left: <geometry::Point>\n right: "
            "<geometry::Point>");
}

}  // namespace
}  // namespace velk
