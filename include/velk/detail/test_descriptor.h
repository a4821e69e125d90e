#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "velk/check_kind.h"

namespace velk {

enum class NameFill { NoFill, RightFill };

// Whether a check is expected to end in an abort; with `ExpectedWithMessage`, the abort message
// must contain `message`.
struct AbortExpectation {
  enum class Kind { NotExpected, Expected, ExpectedWithMessage };
  Kind kind = Kind::NotExpected;
  std::string_view message;

  constexpr bool expected() const { return kind != Kind::NotExpected; }
  friend constexpr bool operator==(const AbortExpectation&, const AbortExpectation&) = default;
};

// One registered check. A plain value, copied freely into results and reports. Its texts are
// views of storage that lives as long as the process: string literals for declared checks, kept
// copies for entries built at run time (check_registry.h), so a copy costs no allocation and a
// declared descriptor is a constant.
struct TestDescriptor {
  std::string_view name;
  NameFill name_fill = NameFill::NoFill;
  bool ignore = false;
  std::optional<std::string_view> ignore_message;
  std::string_view source_path;
  std::uint64_t start_line = 0;
  std::uint64_t start_col = 0;
  std::uint64_t end_line = 0;
  std::uint64_t end_col = 0;
  AbortExpectation should_abort;
  bool expect_compile_error = false;
  bool compile_only = false;
  CheckKind kind = CheckKind::Unit;

  friend constexpr bool operator==(const TestDescriptor&, const TestDescriptor&) = default;
};

}  // namespace velk
