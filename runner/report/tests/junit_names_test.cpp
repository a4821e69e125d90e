#include "runner/report/junit_names.h"
#include "text/check_scopes.h"

#include <gtest/gtest.h>

namespace velk {
namespace {

struct NameCase {
  CheckKind kind;
  const char* name;
  JunitCaseName expected;
};

const NameCase kNameCases[] = {
    {CheckKind::Unit,
     "tests::patch_grid_uses_valid_convolution_extent",
     {"tests", "patch_grid_uses_valid_convolution_extent"}},
    {CheckKind::Unit, "a::b::c", {"a::b", "c"}},
    {CheckKind::Unit, "top_level", {"crate", "top_level"}},
    {CheckKind::Unit, "a::::b", {"a::", "b"}},
    // Split from the left: ":::" is "::" then ":".
    {CheckKind::Unit, "a:::b", {"a", ":b"}},
    {CheckKind::Unit, "a::", {"a", ""}},
    {CheckKind::Unit, "types::push<std::deque<int>>", {"types", "push<std::deque<int>>"}},
    {CheckKind::Unit, "top<std::string>", {"crate", "top<std::string>"}},
    {CheckKind::Unit, "a::cmp<", {"a", "cmp<"}},
    {CheckKind::Integration, "suite::case", {"integration", "suite::case"}},
    {CheckKind::DocExample,
     "src/lib.cpp - Config::new (line 12)",
     {"src/lib.cpp", "Config::new (line 12)"}},
    {CheckKind::DocExample, "  left\t -  right \n", {"left", "right"}},
    {CheckKind::DocExample, "\xC2\xA0left - right\xE3\x80\x80", {"left", "right"}},
    {CheckKind::DocExample, "no separator", {"unknown", "no separator"}},
    {CheckKind::DocExample, "a - b - c", {"unknown", "a - b - c"}},
    {CheckKind::Other, "x::y", {"unknown", "x::y"}},
};

TEST(JunitCaseName, ByKind) {
  for (const NameCase& c : kNameCases) {
    TestDescriptor d;
    d.name = c.name;
    d.kind = c.kind;
    const JunitCaseName got = junit_case_name(d);
    EXPECT_EQ(got.class_name, c.expected.class_name) << c.name;
    EXPECT_EQ(got.test_name, c.expected.test_name) << c.name;
  }
}

struct ScopeCase {
  const char* name;
  const char* scopes;
};

const ScopeCase kScopeCases[] = {
    {"", ""},
    {"a::b::c", "a::b::c"},
    {"a:::b", "a:::b"},
    {"t::push<std::deque<int>>", "t::push<std  deque<int>>"},
    {"t::f<a::b, c::d>::g", "t::f<a  b, c  d>::g"},
    {"t::call(std::size_t)[x::y]", "t::call(std  size_t)[x  y]"},
    {"n::x<std::map<a::b, std::pair<c::d, e>>>", "n::x<std  map<a  b, std  pair<c  d, e>>>"},
    {"n::f<(a::b)>", "n::f<(a  b)>"},
    // Brackets that do not pair up leave the name whole: every "::" still separates.
    {"ops::operator<::x", "ops::operator<::x"},
    {"ops::a->b::c", "ops::a->b::c"},
    {"n::x<a::b)", "n::x<a::b)"},
    {"n::x<(a::b>)", "n::x<(a::b>)"},
    {"n::x]::y[", "n::x]::y["},
    {"<<<::", "<<<::"},
};

TEST(JunitCaseName, ColonsInsideBracketsAreNoScopes) {
  for (const ScopeCase& c : kScopeCases) {
    EXPECT_EQ(colons_outside_brackets(c.name), c.scopes) << c.name;
  }
}

}  // namespace
}  // namespace velk
