#include "runner/report/junit_names.h"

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

}  // namespace
}  // namespace velk
