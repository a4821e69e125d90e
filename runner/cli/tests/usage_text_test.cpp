#include "runner/cli/usage_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "runner/cli/environment_settings.h"

namespace velk {
namespace {

// The whole text for the program name "velk-tests", written out by hand from the layout rules,
// is kept in one file that the end-to-end tests compare the executables' help against as well.
// Its trailing spaces are deliberate: a row that ends after its long name keeps the space that
// follows it.
TEST(UsageTextTest, WholeText) {
  std::ifstream golden(VELK_USAGE_TEXT_FILE, std::ios::binary);
  ASSERT_TRUE(golden.is_open()) << VELK_USAGE_TEXT_FILE;
  const std::string expected{std::istreambuf_iterator<char>(golden), {}};
  EXPECT_EQ(usage_text("velk-tests"), expected);
}

TEST(UsageTextTest, HeaderUsesTheProgramNameAsGiven) {
  for (const std::string program : {"/usr/local/bin/velk tests", "./a", ""}) {
    const std::string text = usage_text(program);
    EXPECT_EQ(text.substr(0, text.find('\n')), "Usage: " + program + " [OPTIONS] [FILTERS...]");
  }
}

TEST(UsageTextTest, HiddenOptionHasNoRow) {
  const std::string text = usage_text("p");
  EXPECT_EQ(text.find("--nocapture"), std::string::npos);
  EXPECT_EQ(text.find("Deprecated"), std::string::npos);
}

TEST(UsageTextTest, TimeLimitHelpNamesTheVariablesTheParserReads) {
  for (const OptionId id : {OptionId::ReportTime, OptionId::EnsureTime}) {
    const std::string row = option_row(option_spec(id));
    for (const std::string_view variable :
         {kUnitTimeVariable, kIntegrationTimeVariable, kDocExampleTimeVariable}) {
      EXPECT_NE(row.find("`" + std::string(variable) + "`"), std::string::npos) << variable;
    }
  }
}

}  // namespace
}  // namespace velk
