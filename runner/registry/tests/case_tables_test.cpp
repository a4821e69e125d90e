/*
 * Tests that tables of values and of types become one record per row, with the expected names,
 * positions and bodies. The tables are constants that with_case_tables expands after the declared
 * records; the tests then get each body through entry(), as for a plain check, and compare what it
 * returns.
 */
#include "runner/registry/case_tables.h"

#include "velk/check_registry.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

namespace velk {
namespace {

struct Named {
  std::string name;
  int value;
};

const std::vector<Named> kNamedRows = {{"one", 1}, {"two", 2}};
// A list cannot be indexed, so its rows are reached only by iterating.
const std::list<int> kPlainRows = {5, 6, 7};

constexpr auto kNamedBody = [](const Named& row) -> BodyResult {
  if (row.value != 1) return "bad value " + std::to_string(row.value);
  return std::nullopt;
};
// Returns a status, not a message: the middle row, 6, gives 1 and so fails.
constexpr auto kPlainBody = [](int row) { return row == 6 ? 1 : 0; };

constexpr SourceLocation kHere = SourceLocation::current();

void body() {}

TEST(CaseName, NamesARowByItsLabelItsIndexOrItsType) {
  // A label wins over the index; an empty one falls back to "[3]". Type naming puts the label in
  // angle brackets.
  EXPECT_EQ(case_name("parse::dates", CaseTable::Naming::Member, "leap", 3), "parse::dates::leap");
  EXPECT_EQ(case_name("parse::dates", CaseTable::Naming::Member, "", 3), "parse::dates::[3]");
  EXPECT_EQ(case_name("push", CaseTable::Naming::Type, "std::vector<int>", 0),
            "push<std::vector<int>>");
}

// Each row of a table becomes a record of its own after the declared checks, named after the row
// and placed at the table, whose body runs that row.
TEST(CaseTables, AddOneCheckPerRow) {
  static constexpr DeclaredEntry kPlainCheck = detail::declare<&body>("m::plain", kHere);
  DeclaredCheck records[] = {detail::compact(kPlainCheck)};
  // Constants, although the rows' containers are only filled at run time: the rows are read in
  // with_case_tables, not here.
  static constexpr DeclaredTable kTables[] = {
      detail::declare_cases("t::named", kNamedRows, kNamedBody, kHere),
      detail::declare_cases("t::plain", kPlainRows, kPlainBody, kHere),
  };
  const std::span<DeclaredCheck> all = with_case_tables(records, kTables);
  std::vector<std::string> names;
  std::vector<BodyResult> results;
  for (const DeclaredCheck& record : all) {
    names.emplace_back(std::string_view(record.name));
    const CheckEntry entry = record.entry();
    EXPECT_EQ(entry.descriptor.name, std::string_view(record.name));
    // The plain check and both tables were declared with kHere, so one position fits every record.
    EXPECT_EQ(entry.descriptor.source_path, kHere.file_name());
    EXPECT_EQ(entry.descriptor.start_line, kHere.line());
    results.push_back(entry.body.check());
  }
  // Declared records come first, then the tables in their order, each with its rows in container
  // order.
  EXPECT_EQ(names, (std::vector<std::string>{"m::plain", "t::named::one", "t::named::two",
                                             "t::plain::[0]", "t::plain::[1]", "t::plain::[2]"}));
  // Lines up with the names above: "t::named::two" has value 2 and returns the message,
  // "t::plain::[1]" is row 6 and returns status 1.
  EXPECT_EQ(results,
            (std::vector<BodyResult>{std::nullopt, std::nullopt, "bad value 2", std::nullopt,
                                     termination_status_failure(1), std::nullopt}));
}

std::string g_ran;

template <class T>
void type_body() {
  g_ran += detail::spelled_type_name<T>();
}
// A generic lambda can be passed as a value, which a function template cannot; it gives the
// instantiation for each type.
constexpr auto kTypeBody = []<class T>() { return &type_body<T>; };

TEST(CaseTables, TypesAreRowsNamedAsTheCompilerSpellsThem) {
  static constexpr DeclaredTable kTables[] = {
      detail::declare_types<int, std::vector<int>, const char*>("t::types", kTypeBody, kHere)};
  const std::span<DeclaredCheck> all = with_case_tables({}, kTables);
  std::vector<std::string> names;
  for (const DeclaredCheck& record : all) names.emplace_back(std::string_view(record.name));
  EXPECT_EQ(names, (std::vector<std::string>{"t::types<int>", "t::types<std::vector<int>>",
                                             "t::types<const char*>"}));
  EXPECT_EQ(all[1].entry().body.check(), std::nullopt);
  // One name only: the other rows' bodies have not run.
  EXPECT_EQ(g_ran, "std::vector<int>");
}

TEST(CaseTables, WithoutTablesTheRecordsAreLeftWhereTheyAre) {
  static constexpr DeclaredEntry kPlainCheck = detail::declare<&body>("m::plain", kHere);
  DeclaredCheck records[] = {detail::compact(kPlainCheck)};
  EXPECT_EQ(with_case_tables(records, {}).data(), records);
}

}  // namespace
}  // namespace velk
