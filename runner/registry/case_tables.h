#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "velk/detail/case_table.h"
#include "velk/detail/declared_check.h"

namespace velk {

// The name of row `index` of a table named `table_name`, whose row gives `label` (empty: none).
std::string case_name(std::string_view table_name, CaseTable::Naming naming, std::string_view label,
                      std::size_t index);

// The tables that VELK_CHECK_CASES and VELK_CHECK_TYPES declared in this executable. Empty when
// none were declared.
std::span<const DeclaredTable> declared_tables();

// `entries` followed by one record per row of each of `tables`, named by case_name and placed
// at the table's declaration: `entries` itself when there is no table, else records kept for the
// life of the process. Asks each table for its rows: user code, the rows' container is read here.
std::span<DeclaredCheck> with_case_tables(std::span<DeclaredCheck> entries,
                                          std::span<const DeclaredTable> tables);

}  // namespace velk
