/*
 * Checks, by table, how a check's name becomes the class name and test name of a JUnit test case,
 * and how a "::" that separates scopes is told from one inside brackets. The first table sends
 * names of several kinds through junit_case_name, the second sends bare names through
 * colons_outside_brackets. The two meet in names with template arguments, where a "::" between the
 * brackets must not become the split point.
 */
#include "runner/report/junit_names.h"
#include "text/check_scopes.h"

#include <velk/velk.h>

namespace velk {
namespace {

struct NameCase {
  const char* name;
  CheckKind kind;
  const char* check_name;
  JunitCaseName expected;
};

// A unit name splits at its last "::" outside brackets, and without one its class is "crate".
// Pairs are read from the left, so "a::::b" holds two separators and the class keeps the first:
// "a::" and "b". A doc example splits only when " - " occurs exactly once; with none or two the
// whole name becomes the test under "unknown".
const NameCase kNameCases[] = {
    {"unit_module_and_test",
     CheckKind::Unit,
     "tests::patch_grid_uses_valid_convolution_extent",
     {"tests", "patch_grid_uses_valid_convolution_extent"}},
    {"unit_last_scope_is_the_test", CheckKind::Unit, "a::b::c", {"a::b", "c"}},
    {"unit_top_level", CheckKind::Unit, "top_level", {"crate", "top_level"}},
    {"unit_four_colons", CheckKind::Unit, "a::::b", {"a::", "b"}},
    // Split from the left: ":::" is "::" then ":".
    {"unit_three_colons", CheckKind::Unit, "a:::b", {"a", ":b"}},
    {"unit_empty_test", CheckKind::Unit, "a::", {"a", ""}},
    {"unit_template_arguments",
     CheckKind::Unit,
     "types::push<std::deque<int>>",
     {"types", "push<std::deque<int>>"}},
    {"unit_top_level_template", CheckKind::Unit, "top<std::string>", {"crate", "top<std::string>"}},
    {"unit_open_bracket", CheckKind::Unit, "a::cmp<", {"a", "cmp<"}},
    {"integration", CheckKind::Integration, "suite::case", {"integration", "suite::case"}},
    {"doc_example_file_and_item",
     CheckKind::DocExample,
     "src/lib.cpp - Config::new (line 12)",
     {"src/lib.cpp", "Config::new (line 12)"}},
    {"doc_example_trims_ascii_space",
     CheckKind::DocExample,
     "  left\t -  right \n",
     {"left", "right"}},
    {"doc_example_trims_unicode_space",
     CheckKind::DocExample,
     "\xC2\xA0left - right\xE3\x80\x80",
     {"left", "right"}},
    {"doc_example_without_separator",
     CheckKind::DocExample,
     "no separator",
     {"unknown", "no separator"}},
    {"doc_example_two_separators", CheckKind::DocExample, "a - b - c", {"unknown", "a - b - c"}},
    {"other", CheckKind::Other, "x::y", {"unknown", "x::y"}},
};

VELK_CHECK_CASES("report::junit_names::case_name_by_kind", kNameCases, [](const NameCase& c) {
  TestDescriptor d;
  d.name = c.check_name;
  d.kind = c.kind;
  const JunitCaseName got = junit_case_name(d);
  expect_eq(got.class_name, c.expected.class_name);
  expect_eq(got.test_name, c.expected.test_name);
});

struct ScopeCase {
  const char* name;
  const char* check_name;
  const char* scopes;
};

// Each "::" inside paired brackets turns into two spaces, one for each colon, so the result keeps
// the input's length and a position found in it also fits the original name.
const ScopeCase kScopeCases[] = {
    {"empty", "", ""},
    {"plain_scopes", "a::b::c", "a::b::c"},
    {"three_colons", "a:::b", "a:::b"},
    {"angle_brackets", "t::push<std::deque<int>>", "t::push<std  deque<int>>"},
    {"two_arguments_then_scope", "t::f<a::b, c::d>::g", "t::f<a  b, c  d>::g"},
    {"round_and_square_brackets", "t::call(std::size_t)[x::y]", "t::call(std  size_t)[x  y]"},
    {"nested_brackets", "n::x<std::map<a::b, std::pair<c::d, e>>>",
     "n::x<std  map<a  b, std  pair<c  d, e>>>"},
    {"round_inside_angle", "n::f<(a::b)>", "n::f<(a  b)>"},
    // Brackets that do not pair up leave the name whole: every "::" still separates.
    {"unclosed_operator", "ops::operator<::x", "ops::operator<::x"},
    {"arrow", "ops::a->b::c", "ops::a->b::c"},
    {"mismatched_close", "n::x<a::b)", "n::x<a::b)"},
    {"crossed_brackets", "n::x<(a::b>)", "n::x<(a::b>)"},
    {"close_before_open", "n::x]::y[", "n::x]::y["},
    {"only_opens", "<<<::", "<<<::"},
};

VELK_CHECK_CASES("report::junit_names::colons_inside_brackets_are_no_scopes", kScopeCases,
                 [](const ScopeCase& c) {
                   expect_eq(colons_outside_brackets(c.check_name), c.scopes);
                 });

}  // namespace
}  // namespace velk
