/*
 * Checks how the VELK_MIN_STACK setting becomes a stack size, at two levels. A table feeds
 * parse_check_stack_size directly, where a bad value comes back as a StackSizeError. The later
 * tests go through check_stack_size with a MapEnvironment, where a bad value surfaces as a thrown
 * Abort whose message is compared.
 */
#include "runner/entry/check_stack_size.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runner/faults/abort.h"

namespace velk {
namespace {

// Passed to the parser in place of minimum_check_stack_size(), so the rows that are raised to the
// minimum have a fixed result.
constexpr std::size_t kMinimum = 16384;

struct ParseCase {
  std::optional<std::string> value;
  std::variant<std::size_t, std::string> expected;  // the size, or the error message
};

// The value is quoted back unchanged: for " 65536" the message has to keep the leading space.
std::string malformed(const std::string& value) {
  return "VELK_MIN_STACK is `" + value + "`, should be a number of bytes.";
}

TEST(ParseCheckStackSize, SizesAndErrors) {
  // The two longest neighbours mark the overflow edge: 18446744073709551615 is 2^64 - 1 and still
  // parses, while one more has to be an error, not wrap round to 0 and be raised to the minimum.
  const ParseCase cases[] = {
      {std::nullopt, std::size_t{2097152}},
      {"4194304", std::size_t{4194304}},
      {"+65536", std::size_t{65536}},
      {"16384", kMinimum},
      // Below the minimum: the smallest stack a check thread runs on.
      {"1", kMinimum},
      {"0", kMinimum},
      {"16383", kMinimum},
      {"18446744073709551615", std::size_t{18446744073709551615u}},
      {"", malformed("")},
      {"big", malformed("big")},
      {"-1", malformed("-1")},
      {" 65536", malformed(" 65536")},
      {"65536 ", malformed("65536 ")},
      {"64k", malformed("64k")},
      {"0x10000", malformed("0x10000")},
      {"++1", malformed("++1")},
      {"18446744073709551616", malformed("18446744073709551616")},
      {"99999999999999999999999", malformed("99999999999999999999999")},
  };
  for (const ParseCase& c : cases) {
    const auto parsed = parse_check_stack_size(c.value, kMinimum);
    const std::string label = c.value ? "`" + *c.value + "`" : "unset";
    // The alternative a row holds decides which outcome is demanded of the parser.
    if (const auto* size = std::get_if<std::size_t>(&c.expected)) {
      // ASSERT, not EXPECT: std::get on the wrong alternative would throw before the label is
      // shown.
      ASSERT_TRUE(std::holds_alternative<std::size_t>(parsed)) << label;
      EXPECT_EQ(std::get<std::size_t>(parsed), *size) << label;
    } else {
      ASSERT_TRUE(std::holds_alternative<StackSizeError>(parsed)) << label;
      EXPECT_EQ(std::get<StackSizeError>(parsed).message, std::get<std::string>(c.expected))
          << label;
    }
  }
}

// Gives nullopt when check_stack_size returns normally; the size itself is dropped.
std::optional<std::string> abort_message(const Environment& env) {
  try {
    check_stack_size(env);
  } catch (const Abort& abort) {
    return abort.message();
  }
  return std::nullopt;
}

TEST(CheckStackSize, ReadsTheSettingAndRaisesToTheMinimum) {
  EXPECT_EQ(check_stack_size(MapEnvironment{}), kDefaultStackSize);
  EXPECT_EQ(check_stack_size(MapEnvironment{{"VELK_MIN_STACK", "1"}}), minimum_check_stack_size());
  EXPECT_EQ(check_stack_size(MapEnvironment{{"VELK_MIN_STACK", "8388608"}}), 8388608u);
  // A value that is not text counts as unset.
  EXPECT_EQ(check_stack_size(MapEnvironment{{"VELK_MIN_STACK", "\xff"}}), kDefaultStackSize);
}

TEST(CheckStackSize, MalformedAndUnobtainableSizesEndWithTheirFault) {
  EXPECT_EQ(abort_message(MapEnvironment{{"VELK_MIN_STACK", "2 MiB"}}), malformed("2 MiB"));
  // No machine maps 8 EiB of stack for a thread: rather than let every check quietly run on the
  // main thread, the setting is reported.
  EXPECT_EQ(abort_message(MapEnvironment{{"VELK_MIN_STACK", "9223372036854775807"}}),
            "VELK_MIN_STACK is `9223372036854775807`, should be a number of bytes that the "
            "system can give a thread.");
}

}  // namespace
}  // namespace velk
