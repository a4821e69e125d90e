/*
 * Turns the tables of cases linked into the executable into ordinary check records, one per row,
 * placed after the single checks. Each table is asked for its row count, and each row gets a named
 * record whose state pointer leads back to the table and index when the check runs.
 */
#include "runner/registry/case_tables.h"

#include <vector>

#include "runner/registry/body_outcome.h"
#include "velk/check_registry.h"
#include "velk/detail/kept_storage.h"

// The linker defines these around the `velk_tables` section (declare.h); weak and hidden as the
// bounds of `velk_checks` are (declared_checks.cpp).
extern "C" {
[[gnu::weak, gnu::visibility("hidden")]] extern const velk::DeclaredTable __start_velk_tables[];
[[gnu::weak, gnu::visibility("hidden")]] extern const velk::DeclaredTable __stop_velk_tables[];
}

namespace velk {
namespace {

// What a row's check runs: its table's body for its row.
struct RowRef {
  // Points at the caller's table, which must outlive the records.
  const DeclaredTable* table;
  std::size_t index;
};

BodyResult run_row(void* state) {
  const RowRef& row = *static_cast<const RowRef*>(state);
  detail::BodyOutcome outcome;
  row.table->cases->run(row.table->rows, row.index, outcome);
  return std::move(outcome.result);
}

DeclaredCheck row_record(const DeclaredTable& table, std::size_t index) {
  CheckEntry entry;
  TestDescriptor& check = entry.descriptor;
  check.name =
      detail::keep_text(case_name(std::string_view(table.name), table.cases->naming,
                                  std::string_view(table.cases->label(table.rows, index)), index));
  check.source_path = table.source_path;
  // All rows of a table report the one place where it was declared.
  check.start_line = check.end_line = table.line;
  check.start_col = check.end_col = table.column;
  entry.body.run_check = &run_row;
  entry.body.state = detail::keep(RowRef{&table, index});
  DeclaredCheck row;
  row.name = check.name;
  row.flags = DeclaredCheck::kBuilt;
  row.rest.built = detail::keep(std::move(entry));
  return row;
}

}  // namespace

std::string case_name(std::string_view table_name, CaseTable::Naming naming, std::string_view label,
                      std::size_t index) {
  std::string name(table_name);
  if (naming == CaseTable::Naming::Type) {
    name += '<';
    name += label;
    name += '>';
  } else if (label.empty()) {
    // Row 2 without a label in table "t" becomes "t::[2]".
    name += "::[" + std::to_string(index) + "]";
  } else {
    name += "::";
    name += label;
  }
  return name;
}

std::span<const DeclaredTable> declared_tables() {
  // Weak symbols without a definition have a null address, so an executable with no such section
  // yields no tables.
  if (__start_velk_tables == nullptr || __stop_velk_tables == nullptr) return {};
  return {__start_velk_tables, __stop_velk_tables};
}

std::span<DeclaredCheck> with_case_tables(std::span<DeclaredCheck> entries,
                                          std::span<const DeclaredTable> tables) {
  if (tables.empty()) return entries;
  // The returned span points into this vector, so it has to outlive the call; the span is formed
  // after the last push_back, which may move the elements.
  std::vector<DeclaredCheck>& all = *detail::keep(std::vector<DeclaredCheck>());
  all.assign(entries.begin(), entries.end());
  for (const DeclaredTable& table : tables) {
    // Counted once: the container must still hold these rows when their checks run.
    const std::size_t rows = table.cases->size(table.rows);
    for (std::size_t i = 0; i < rows; ++i) all.push_back(row_record(table, i));
  }
  return all;
}

}  // namespace velk
