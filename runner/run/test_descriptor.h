#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velk {

enum class NameFill { NoFill, RightFill };
enum class CheckKind { Unit, Integration, DocExample, Other };

// Whether a check is expected to end in an abort; with `ExpectedWithMessage`, the abort message
// must contain `message`.
struct AbortExpectation {
  enum class Kind { NotExpected, Expected, ExpectedWithMessage };
  Kind kind = Kind::NotExpected;
  std::string message;

  bool expected() const { return kind != Kind::NotExpected; }
  friend bool operator==(const AbortExpectation&, const AbortExpectation&) = default;
};

// One registered check. A plain value: copied freely into results and reports.
struct TestDescriptor {
  std::string name;
  NameFill name_fill = NameFill::NoFill;
  bool ignore = false;
  std::optional<std::string> ignore_message;
  std::string source_path;
  std::uint64_t start_line = 0;
  std::uint64_t start_col = 0;
  std::uint64_t end_line = 0;
  std::uint64_t end_col = 0;
  AbortExpectation should_abort;
  bool expect_compile_error = false;
  bool compile_only = false;
  CheckKind kind = CheckKind::Unit;

  friend bool operator==(const TestDescriptor&, const TestDescriptor&) = default;
};

}  // namespace velk
