/*
 * Checks the text that opens a check's result line, and the notice for a check that is still
 * running. Each table row pairs a descriptor and a name width with the exact line head expected,
 * trailing space included, because the result word is written straight after it.
 */
#include "runner/report/check_line_head.h"

#include <velk/velk.h>

#include <chrono>
#include <cstddef>
#include <string>

#include "runner/report/tests/writer_test_support.h"

namespace velk::testing {
namespace {

using namespace std::chrono_literals;

struct HeadCase {
  const char* name;
  TestDescriptor check;
  std::size_t name_width;
  std::string expected;
};

// Width 7 pads the four characters of `a::b` with three spaces, width 4 adds none, and the eight
// characters of `a::bcdef` are not cut to 4. Padding comes before the mode note. An ignored check
// gets no note, and of several modes only one is named: should-panic before compile-fail before
// compile-only.
const HeadCase kHeadCases[] = {
    {"plain", check("a::b"), 0, "test a::b ... "},
    // Only right-filled names are padded.
    {"plain_with_width", check("a::b"), 10, "test a::b ... "},
    {"should_panic", check("a::b").should_panic(), 0, "test a::b - should panic ... "},
    {"should_panic_with_message", check("a::b").should_panic("overflow"), 0,
     "test a::b - should panic ... "},
    {"ignored_should_panic", check("a::b").should_panic().ignored(), 0, "test a::b ... "},
    {"ignored_with_message_should_panic", check("a::b").should_panic().ignored("slow"), 0,
     "test a::b ... "},
    {"compile_fail", check("a::b").compile_fail(), 0, "test a::b - compile fail ... "},
    {"compile_only", check("a::b").compile_only(), 0, "test a::b - compile ... "},
    {"compile_fail_before_compile_only", check("a::b").compile_fail().compile_only(), 0,
     "test a::b - compile fail ... "},
    {"should_panic_before_compile_fail", check("a::b").should_panic().compile_fail(), 0,
     "test a::b - should panic ... "},
    {"right_filled", check("a::b").right_filled(), 7, "test a::b    ... "},
    {"right_filled_at_width", check("a::b").right_filled(), 4, "test a::b ... "},
    {"right_filled_past_width", check("a::bcdef").right_filled(), 4, "test a::bcdef ... "},
    {"right_filled_should_panic", check("a::b").right_filled().should_panic(), 6,
     "test a::b   - should panic ... "},
};

VELK_CHECK_CASES("report::check_line_head::mode_and_fill", kHeadCases, [](const HeadCase& c) {
  expect_eq(check_line_head(c.check, c.name_width), c.expected);
});

VELK_CHECK("report::check_line_head::still_running_line_has_no_fill") {
  expect_eq(still_running_line(check("slow::one").right_filled(), 60s),
            "test slow::one has been running for over 60 seconds\n");
}

}  // namespace
}  // namespace velk::testing
