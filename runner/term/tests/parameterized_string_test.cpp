/*
 * Runs terminfo parameterized strings through expand_parameterized as small stack programs and
 * checks the bytes or the error that come out, then checks that remove_padding strips delay
 * markers such as $<5>. Table rows go one at a time through a lambda that compares the result with
 * the row. Two checks stand outside the tables: one carries the same StaticVariables from one
 * expansion to the next, the other builds inputs at run time that reach or pass the size and depth
 * limits.
 */
#include "runner/term/parameterized_string.h"

#include <velk/velk.h>

#include <vector>

namespace velk {
namespace {

// One row of the expansion table. A text is compared whole but an error only by its beginning, so
// a row may give just "malformed" where the rest of the message does not matter.
struct ExpandCase {
  const char* name;
  std::string_view input;
  std::vector<TermParameter> parameters;
  // A literal turned into a string_view ends at its first NUL, so a row that expects a NUL byte
  // gives the length itself, as in std::string_view("\0", 1).
  std::string_view expected;  // the bytes, or the start of the error message
  bool is_error = false;
};

// Divided by -1 this would be 2147483648, one more than 32 bits can hold, and plain C++ division
// would be undefined. The rows expect it to wrap back to -2147483648 with remainder 0.
const std::int32_t kMin = INT32_MIN;

// The colon in %:-3d marks a flag, since %- alone is subtraction. In %05.3d the precision wins
// over the zero fill: 7 becomes 007 and spaces make up the width. %c of 0x141 keeps the low byte
// 0x41, an A. A skipped branch is still read operation by operation: in %t%%;%eE%; the pair %% is
// taken as one, so the ; after it does not end the condition and E is printed. Skipped operations
// do not run, so %p2%s with a number there raises no error.
const ExpandCase kCases[] = {
    // Plain text and escapes.
    {"plain_text", "abc", {}, "abc"},
    {"empty", "", {}, ""},
    {"percent_escape", "100%%", {}, "100%"},
    {"padding_is_text", "a$<5*/>b", {}, "a$<5*/>b"},
    {"escape_sequence_with_a_parameter", "\x1b[3%p1%dm", {1}, "\x1b[31m"},
    // Parameters: missing ones are 0, only %p1..%p9 exist.
    {"parameters_one_two_and_nine", "%p1%d;%p2%d;%p9%d", {7, 8, 1, 2, 3, 4, 5, 6, 9}, "7;8;9"},
    {"missing_parameter_is_zero", "%p3%d", {1}, "0"},
    {"parameter_zero_error", "%p0", {}, "%p needs a parameter number", true},
    {"parameter_without_number_error", "%p", {}, "%p needs a parameter number", true},
    // %c writes the low byte, NUL included.
    {"char_writes_the_low_byte", "%p1%c%p2%c", {65, 0x141}, "AA"},
    {"char_writes_nul", "%p1%c", {0}, std::string_view("\0", 1)},
    // Integer formats.
    {"decimal_octal_and_hex", "%p1%d|%p1%o|%p1%x|%p1%X", {255}, "255|377|ff|FF"},
    {"negative_as_unsigned_octal_and_hex", "%p1%d|%p1%x|%p1%o", {-1}, "-1|ffffffff|37777777777"},
    {"smallest_integer", "%p1%d", {kMin}, "-2147483648"},
    {"width_zero_fill_and_left_alignment", "%p1%3d|%p1%03d|%p1%:-3d|", {5}, "  5|005|5  |"},
    {"precision", "%p1%.3d|%p1%5.3d|%p1%05.3d", {7}, "007|  007|  007"},
    {"zero_precision_of_zero_is_empty", "%p1%.0d|%p1%.d|", {0}, "||"},
    {"plus_and_space_flags", "%p1%:+d|%p1% d|%p1%:+ d", {5}, "+5| 5|+5"},
    {"plus_and_space_flags_on_a_negative", "%p1%:+d|%p1% d", {-5}, "-5|-5"},
    {"alternate_forms", "%p1%#x|%p1%#X|%p1%#o", {255}, "0xff|0XFF|0377"},
    {"alternate_forms_of_zero", "%p1%#x|%p1%#o", {0}, "0|0"},
    {"alternate_forms_with_width", "%p1%#6x|%p1%:-#6x|%p1%#06x", {255}, "  0xff|0xff  |0x00ff"},
    {"zero_fill_of_a_negative", "%p1%05d|%p1%:-05d|", {-42}, "-0042|-42  |"},
    {"decimal_of_a_text_error", "%p1%d", {std::string("t")}, "%d needs a number", true},
    // Texts.
    {"text_with_width_alignment_and_precision",
     "%p1%s|%p1%5s|%p1%:-5s|%p1%.2s",
     {std::string("abc")},
     "abc|  abc|abc  |ab"},
    {"text_length", "%p1%l%d", {std::string("hello")}, "5"},
    {"text_of_a_number_error", "%p1%s", {3}, "%s needs a text", true},
    {"length_of_a_number_error", "%p1%l", {3}, "%l needs a text", true},
    // Constants.
    {"character_and_integer_constants", "%'A'%d %{42}%d %{0}%d", {}, "65 42 0"},
    {"percent_character_constant", "%'%'%c", {}, "%"},
    {"largest_integer_constant", "%{2147483647}%d", {}, "2147483647"},
    {"integer_constant_too_large_error",
     "%{2147483648}",
     {},
     "integer constant out of range",
     true},
    {"negative_integer_constant_error", "%{-3}", {}, "malformed integer constant", true},
    {"unterminated_integer_constant_error", "%{12", {}, "malformed integer constant", true},
    {"empty_integer_constant_error", "%{}", {}, "empty integer constant", true},
    {"unterminated_character_constant_error", "%'A", {}, "unterminated character constant", true},
    // Arithmetic, in postfix order: x y op is x op y.
    {"arithmetic_in_postfix_order",
     "%{7}%{3}%-%d %{7}%{3}%/%d %{7}%{3}%m%d %{7}%{3}%*%d %{7}%{3}%+%d",
     {},
     "4 2 1 21 10"},
    {"negative_constant_in_arithmetic_error", "%{-7}%{2}%/%d", {}, "malformed", true},
    {"division_truncates_toward_zero", "%p1%{2}%/%d %p1%{2}%m%d", {-7}, "-3 -1"},
    {"addition_wraps", "%p1%{1}%+%d", {INT32_MAX}, "-2147483648"},
    {"subtraction_wraps", "%p1%{1}%-%d", {kMin}, "2147483647"},
    {"multiplication_wraps", "%p1%{65536}%*%d", {65536}, "0"},
    {"smallest_divided_by_minus_one", "%p1%p2%/%d %p1%p2%m%d", {kMin, -1}, "-2147483648 0"},
    {"division_by_zero_error", "%{1}%{0}%/", {}, "division by zero in %/", true},
    {"remainder_by_zero_error", "%{1}%{0}%m", {}, "division by zero in %m", true},
    // Bit and logical operations.
    {"bit_operations", "%{12}%{10}%&%d %{12}%{10}%|%d %{12}%{10}%^%d", {}, "8 14 6"},
    {"comparisons", "%{1}%{2}%=%d%{2}%{2}%=%d %{1}%{2}%<%d%{1}%{2}%>%d", {}, "01 10"},
    {"logical_and_or", "%{3}%{0}%A%d%{3}%{2}%A%d %{0}%{0}%O%d%{0}%{5}%O%d", {}, "01 01"},
    {"logical_and_bitwise_not", "%{0}%!%d%{9}%!%d %{0}%~%d", {}, "10 -1"},
    // %i adds one to the first two parameters only.
    {"increment_first_two_parameters", "%i%p1%d;%p2%d;%p3%d", {1, 2, 3}, "2;3;3"},
    {"increment_missing_parameters", "\x1b[%i%p1%d;%p2%dH", {}, "\x1b[1;1H"},
    // Variables: dynamic ones start at 0 in every expansion.
    {"dynamic_variables_start_at_zero", "%ga%d%p1%Pa%ga%d%gz%d", {5}, "050"},
    {"static_variable", "%p1%PZ%gZ%d", {9}, "9"},
    {"set_variable_without_name_error", "%P1", {}, "%P needs a variable name", true},
    {"get_variable_without_name_error", "%g", {}, "%g needs a variable name", true},
    // Conditionals.
    {"if_true", "%?%p1%tyes%eno%;", {1}, "yes"},
    {"if_false", "%?%p1%tyes%eno%;", {0}, "no"},
    {"if_without_else_false", "%?%p1%tyes%;!", {0}, "!"},
    {"else_if_second", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {2}, "two"},
    {"else_if_first", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {1}, "one"},
    {"else_if_neither", "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%eother%;", {3}, "other"},
    {"nested_condition_inner_else", "%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 0}, "B."},
    {"nested_condition_outer_else", "%?%p1%t%?%p2%tA%eB%;%eC%;.", {0, 1}, "C."},
    {"skipped_branch_with_percent_constant", "%?%p1%t%'%'%c%;x", {0}, "x"},
    {"skipped_branch_with_percent_escape", "%?%p1%t%%;%eE%;", {0}, "E"},
    {"unterminated_condition_false", "%?%p1%tyes", {0}, ""},
    {"unterminated_condition_true", "%?%p1%tyes%eno", {1}, "yes"},
    {"skipped_branch_not_evaluated", "%?%p1%t%p2%s%;", {0, 5}, ""},
    // A real sgr, with every parameter 0 and with bold and underline.
    {"sgr_all_off", "\x1b[0%?%p6%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;m", {}, "\x1b[0m"},
    {"sgr_bold_and_underline",
     "\x1b[0%?%p6%t;1%;%?%p2%t;4%;%?%p1%p3%|%t;7%;m",
     {0, 1, 0, 0, 0, 1},
     "\x1b[0;1;4m"},
    // Errors.
    {"missing_operands_error", "%+", {}, "missing operand for %+", true},
    {"missing_second_operand_error", "%{1}%+", {}, "missing operand for %+", true},
    {"missing_operand_of_decimal_error", "%d", {}, "missing operand for %d", true},
    {"missing_operand_of_then_error", "%t", {}, "missing operand for %t", true},
    {"unsupported_operation_error", "%Z", {}, "unsupported operation %Z", true},
    {"unsupported_u_error", "%u", {}, "unsupported operation %u", true},
    {"incomplete_operation_error", "ab%", {}, "incomplete % operation", true},
    {"format_without_conversion_error", "%p1%5", {1}, "malformed format", true},
    {"width_on_a_char_error", "%p1%:5c", {1}, "malformed format", true},
    {"width_above_limit_error", "%p1%10001d", {1}, "field width or precision above 10000", true},
    {"precision_overflow_error",
     "%p1%.99999999999999999999d",
     {1},
     "field width or precision above 10000",
     true},
};

// The expansion is shown only when a check of it fails.
VELK_CHECK_CASES("term::parameterized_string::expand", kCases, [](const ExpandCase& c) {
  // Each row starts with its own variables, so a value stored by %PZ in one row cannot turn up in
  // another.
  StaticVariables statics;
  const Expansion result = expand_parameterized(c.input, c.parameters, statics);
  VELK_CONTEXT("expansion", result);
  if (c.is_error) {
    // The alternative is checked before std::get, which throws std::bad_variant_access when the
    // variant holds the other one.
    assert_true(std::holds_alternative<ExpansionError>(result), "an error was expected");
    expect_starts_with(std::get<ExpansionError>(result).message, c.expected);
  } else {
    assert_true(std::holds_alternative<std::string>(result), "a text was expected");
    expect_eq(std::get<std::string>(result), c.expected);
  }
});

// The caller owns the static variables, named by capital letters, and passes the same object to
// both expansions; those named by small letters last for one expansion.
VELK_CHECK("term::parameterized_string::static_variables_persist_and_dynamic_ones_do_not") {
  StaticVariables statics;
  const std::vector<TermParameter> four = {4};
  // Each %p1 pushes 4 and the %P after it pops it, so nothing is printed, yet A and a have both
  // been set to 4.
  assert_eq(std::get<std::string>(expand_parameterized("%p1%PA%p1%Pa", four, statics)), "");
  // No parameters are passed here, so the 4 can only come from the stored A, and the 0 shows that
  // a was reset.
  expect_eq(std::get<std::string>(expand_parameterized("%gA%d,%ga%d", {}, statics)), "4,0");
  expect_eq(statics.values[0], 4);
}

// The expected messages spell out 65536 and 64, so they have to stay in step with
// kMaxExpansionSize and kMaxStackDepth.
VELK_CHECK("term::parameterized_string::bounds_huge_output_and_deep_stacks") {
  StaticVariables statics;
  std::string wide;
  // 10000 is the widest field allowed, so one field cannot pass the limit alone: six give 60000
  // bytes, and the seventh brings the total to 70000.
  for (int k = 0; k < 7; ++k) wide += "%p1%10000d";
  const std::vector<TermParameter> one = {1};
  const auto too_long = expand_parameterized(wide, one, statics);
  assert_true(std::holds_alternative<ExpansionError>(too_long), "expanded");
  expect_eq(std::get<ExpansionError>(too_long).message, "the expansion is longer than 65536 bytes");

  // One byte over the limit must fail, and the same text with that byte removed must pass, so the
  // limit itself is still allowed. Plain text counts towards it just like formatted output.
  std::string text(kMaxExpansionSize + 1, 'x');
  expect_true(std::holds_alternative<ExpansionError>(expand_parameterized(text, {}, statics)));
  text.pop_back();
  expect_eq(std::get<std::string>(expand_parameterized(text, {}, statics)).size(),
            kMaxExpansionSize);

  std::string deep;
  // Each %p1 pushes a value that nothing pops. Filling the stack to its limit is accepted, and
  // values left over at the end are no error.
  for (std::size_t k = 0; k < kMaxStackDepth; ++k) deep += "%p1";
  expect_true(std::holds_alternative<std::string>(expand_parameterized(deep, one, statics)));
  const auto too_deep = expand_parameterized(deep + "%p1", one, statics);
  assert_true(std::holds_alternative<ExpansionError>(too_deep), "expanded");
  expect_eq(std::get<ExpansionError>(too_deep).message, "the stack is deeper than 64 values");
}

struct PaddingCase {
  const char* name;
  std::string_view input;
  std::string_view expected;
};

// A well-formed marker holds digits, then optionally a point and one more digit, then * and / at
// most once each in either order. A failed start does not swallow what follows: in $<$<5>> the
// outer $< is text, the inner marker goes, and $<> is left. In $$<5> the first dollar is text and
// the second opens the marker.
const PaddingCase kPadding[] = {
    // Padding specifications go, wherever they stand.
    {"trailing_delay", "\x1b[m\x0f$<2>", "\x1b[m\x0f"},
    {"several_delays", "$<5>a$<10>b$<0>", "ab"},
    {"proportional_delay", "a$<5*>b", "ab"},
    {"mandatory_delay", "a$<5/>b", "ab"},
    {"both_suffixes_in_either_order", "a$<5*/>b$<5/*>c", "abc"},
    {"delays_with_a_decimal", "a$<1.5>b$<20.0*/>c", "abc"},
    {"only_delays", "$<2>$<3>", ""},
    // Everything else is text, byte for byte.
    {"empty", "", ""},
    {"dollar_at_the_end", "a$", "a$"},
    {"opening_alone", "$<", "$<"},
    {"unclosed_delay", "a$<5", "a$<5"},
    {"letter_in_delay", "$<x>", "$<x>"},
    {"empty_delay", "$<>", "$<>"},
    {"suffix_without_digits", "$<*>", "$<*>"},
    {"decimal_without_integer_part", "$<.5>", "$<.5>"},
    {"decimal_point_without_digit", "$<1.>", "$<1.>"},
    {"two_decimals", "$<1.25>", "$<1.25>"},
    {"doubled_star", "$<5**>", "$<5**>"},
    {"doubled_slash", "$<5//>", "$<5//>"},
    {"letter_after_suffix", "$<5*x>", "$<5*x>"},
    {"negative_delay", "$<-5>", "$<-5>"},
    {"space_after_dollar", "$ <5>", "$ <5>"},
    {"dollar_before_a_delay", "$$<5>", "$"},
    {"delay_inside_brackets", "$<$<5>>", "$<>"},
    {"trailing_dollar", "100$", "100$"},
};

// Padding is removed only when well formed.
VELK_CHECK_CASES("term::parameterized_string::remove_padding", kPadding,
                 [](const PaddingCase& c) { expect_eq(remove_padding(c.input), c.expected); });

}  // namespace
}  // namespace velk
