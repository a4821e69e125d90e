/*
 * Checks how the throws and nothrow forms judge what a callable does, and the wording when they
 * fail. Small throwing functions serve as the tested code. The assert_ forms run under
 * abort_message, which yields the abort's message, and the expect_ forms run in probe_check, which
 * gives the count of failures and the captured output. An ordinary assertion failing inside the
 * tested code must pass through both forms unchanged, even where std::exception is expected or no
 * exception is.
 */
#include "velk/exceptions.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runner/assertions/tests/expectation_probe.h"
#include "runner/cli/tests/abort_capture.h"
#include "velk/assertions.h"

namespace errors {
// An exception type of the program's own, not derived from std::exception.
struct Refused {
  // Has the shape of std::exception's what() without the base class; the row that looks for "busy"
  // shows that this is enough for a text check.
  const char* what() const { return "refused: busy"; }
};
// Has no what(), so it can be expected by its type alone; code shows that the caught object is the
// one thrown.
struct NoText {
  int code = 0;
};
}  // namespace errors

namespace velk {
namespace {

using errors::NoText;
using errors::Refused;
using testing::abort_message;
using testing::probe_check;

// std::out_of_range derives from std::logic_error, so this one function serves the rows for the
// same type and for a base type.
[[noreturn]] void throw_out_of_range() { throw std::out_of_range("index 3 is past the end"); }
// The line break must appear as an escaped \n in the report, so the message stays on one line.
[[noreturn]] void throw_runtime_error() { throw std::runtime_error("boom\n"); }
// An int is no std::exception, so the report can give its type but no message.
[[noreturn]] void throw_int() { throw 7; }
void throw_nothing() {}
// Stands for tested code whose own assertion fails, which ends the check instead of counting as a
// thrown exception.
void fail_an_assertion() { assert_eq(1, 2); }

// The message of fail_an_assertion with nothing around it: no "throws" or "does not throw" clause
// may be added.
constexpr const char* kInnerAssertion = "assertion `left == right` failed\n  left: 1\n right: 2";

struct Case {
  const char* what;
  std::function<void()> action;
  std::optional<std::string> message;  // nothing: the assertion holds
};

// When a text is given, the type is judged first: with nothing thrown, the report does not mention
// the text "key". A missing text is reported together with the actual type, std::out_of_range,
// even though std::logic_error was expected.
TEST(AssertThrows, PassesOnTheTypeOrADerivedOneAndNamesWhatHappenedInstead) {
  const std::vector<Case> cases = {
      {"same type", [] { assert_throws<std::out_of_range>(throw_out_of_range); }, std::nullopt},
      {"derived type", [] { assert_throws<std::logic_error>(throw_out_of_range); }, std::nullopt},
      {"own type", [] { assert_throws<NoText>([] { throw NoText{4}; }); }, std::nullopt},
      {"nothing", [] { assert_throws<std::out_of_range>(throw_nothing); },
       "assertion `throws std::out_of_range` failed: nothing was thrown"},
      {"other std type", [] { assert_throws<std::out_of_range>(throw_runtime_error); },
       "assertion `throws std::out_of_range` failed: `std::runtime_error` was thrown: "
       "\"boom\\n\""},
      {"non-std value", [] { assert_throws<std::exception>(throw_int); },
       "assertion `throws std::exception` failed: a value of type `int` was thrown"},
      {"own type expected", [] { assert_throws<errors::Refused>(throw_out_of_range); },
       "assertion `throws errors::Refused` failed: `std::out_of_range` was thrown: \"index 3 is "
       "past the end\""},
      {"text contained", [] { assert_throws<std::logic_error>(throw_out_of_range, "past"); },
       std::nullopt},
      {"text of own type", [] { assert_throws<Refused>([] { throw Refused{}; }, "busy"); },
       std::nullopt},
      {"text missing", [] { assert_throws<std::logic_error>(throw_out_of_range, "key"); },
       "assertion `throws std::logic_error` failed: `std::out_of_range` was thrown: \"index 3 is "
       "past the end\", which does not contain \"key\""},
      {"text, nothing", [] { assert_throws<std::logic_error>(throw_nothing, "key"); },
       "assertion `throws std::logic_error` failed: nothing was thrown"},
      {"an assertion inside ends the check with its own message",
       [] { assert_throws<std::exception>(fail_an_assertion); }, kInnerAssertion},
      {"nothrow holds", [] { assert_nothrow(throw_nothing); }, std::nullopt},
      {"nothrow", [] { assert_nothrow(throw_runtime_error); },
       "assertion `does not throw` failed: `std::runtime_error` was thrown: \"boom\\n\""},
      {"nothrow, a value", [] { assert_nothrow(throw_int); },
       "assertion `does not throw` failed: a value of type `int` was thrown"},
      {"nothrow, an assertion inside", [] { assert_nothrow(fail_an_assertion); }, kInnerAssertion},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(abort_message(c.action), c.message) << c.what;
  }
}

TEST(AssertThrows, ReturnsTheCaughtExceptionAsTheExpectedType) {
  const std::out_of_range caught = assert_throws<std::out_of_range>(throw_out_of_range);
  EXPECT_STREQ(caught.what(), "index 3 is past the end");
  // The value 4 coming back shows that the thrown object's contents survive the return.
  EXPECT_EQ(assert_throws<NoText>([] { throw NoText{4}; }).code, 4);
  // The result has the base type asked for here, yet still carries the message given to the
  // derived exception.
  EXPECT_STREQ(assert_throws<std::logic_error>(throw_out_of_range, "index").what(),
               "index 3 is past the end");
}

// Where assert_throws would end the check, expect_throws returns false and the check goes on, so
// each row tests the returned value as well as the report.
TEST(ExpectThrows, ReportsAsAnExpectationAndGoesOn) {
  struct ExpectCase {
    const char* what;
    std::function<bool()> action;
    std::optional<std::string> message;
  };
  const std::vector<ExpectCase> cases = {
      {"holds", [] { return expect_throws<std::out_of_range>(throw_out_of_range); }, std::nullopt},
      {"nothing", [] { return expect_throws<std::out_of_range>(throw_nothing); },
       "expectation `throws std::out_of_range` failed: nothing was thrown"},
      {"text missing", [] { return expect_throws<std::exception>(throw_out_of_range, "key"); },
       "expectation `throws std::exception` failed: `std::out_of_range` was thrown: \"index 3 "
       "is past the end\", which does not contain \"key\""},
      {"text holds", [] { return expect_throws<std::exception>(throw_out_of_range, "3"); },
       std::nullopt},
      {"other type", [] { return expect_throws<std::out_of_range>(throw_int); },
       "expectation `throws std::out_of_range` failed: a value of type `int` was thrown"},
      {"nothrow holds", [] { return expect_nothrow(throw_nothing); }, std::nullopt},
      {"nothrow", [] { return expect_nothrow(throw_runtime_error); },
       "expectation `does not throw` failed: `std::runtime_error` was thrown: \"boom\\n\""},
  };
  for (const ExpectCase& c : cases) {
    // Starts as false, so a row that should hold passes only if the action ran and returned true.
    bool held = false;
    // A fresh context for each row, so counts and output do not add up from row to row.
    const testing::Probed probed = probe_check([&] { held = c.action(); });
    // No expected message means the expectation should hold, so held must be the opposite of
    // having one.
    EXPECT_EQ(held, !c.message) << c.what;
    EXPECT_EQ(probed.failed, c.message ? 1u : 0u) << c.what;
    if (c.message) {
      // The message must follow a line that ends in a colon and be closed by a line break, so
      // extra text at its end would be noticed.
      EXPECT_NE(probed.output.find(":\n" + *c.message + "\n"), std::string::npos) << c.what << "\n"
                                                                                  << probed.output;
    }
  }
}

// The expect_ forms go on after their own failures, but an Abort from inside the tested code must
// not be turned into a failed expectation.
TEST(ExpectThrows, AnAssertionInsideStillEndsTheCheck) {
  EXPECT_EQ(abort_message([] { expect_throws<std::exception>(fail_an_assertion); }),
            kInnerAssertion);
  EXPECT_EQ(abort_message([] { expect_nothrow(fail_an_assertion); }), kInnerAssertion);
}

}  // namespace
}  // namespace velk
