#include "runner/cli/usage_text.h"

#include <velk/velk.h>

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
VELK_CHECK("cli::usage_text::whole_text") {
  std::ifstream golden(VELK_USAGE_TEXT_FILE, std::ios::binary);
  assert_true(golden.is_open(), VELK_USAGE_TEXT_FILE);
  const std::string expected{std::istreambuf_iterator<char>(golden), {}};
  expect_eq(usage_text("velk-tests"), expected);
}

struct ProgramCase {
  const char* name;
  const char* program;
};

const ProgramCase kPrograms[] = {
    {"absolute_path_with_a_space", "/usr/local/bin/velk tests"},
    {"relative_path", "./a"},
    {"empty", ""},
};

VELK_CHECK_CASES("cli::usage_text::header_uses_the_program_name_as_given", kPrograms,
                 [](const ProgramCase& c) {
                   const std::string program = c.program;
                   const std::string text = usage_text(program);
                   expect_eq(text.substr(0, text.find('\n')),
                             "Usage: " + program + " [OPTIONS] [FILTERS...]");
                 });

VELK_CHECK("cli::usage_text::hidden_option_has_no_row") {
  const std::string text = usage_text("p");
  expect_eq(text.find("--nocapture"), std::string::npos);
  expect_eq(text.find("Deprecated"), std::string::npos);
}

struct TimeOptionCase {
  const char* name;
  OptionId id;
};

const TimeOptionCase kTimeOptions[] = {
    {"report_time", OptionId::ReportTime},
    {"ensure_time", OptionId::EnsureTime},
};

VELK_CHECK_CASES("cli::usage_text::time_limit_help_names_the_variables_the_parser_reads",
                 kTimeOptions, [](const TimeOptionCase& c) {
                   const std::string row = option_row(option_spec(c.id));
                   for (const std::string_view variable :
                        {kUnitTimeVariable, kIntegrationTimeVariable, kDocExampleTimeVariable}) {
                     expect_contains(row, "`" + std::string(variable) + "`");
                   }
                 });

}  // namespace
}  // namespace velk
