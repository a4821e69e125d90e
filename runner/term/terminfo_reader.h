#pragma once

#include <string_view>
#include <variant>

#include "runner/term/terminal_capabilities.h"

namespace velk {

// Why a compiled terminfo entry could not be loaded.
enum class TerminfoError {
  BadMagic,            // neither the legacy (0432) nor the extended-number (01036) magic number
  Truncated,           // the file ends before the sections its header announces
  NegativeLength,      // a header length below -1, the only negative value meaning "absent"
  TooManyBooleans,     // more booleans than the standard list holds
  TooManyNumbers,      // more numbers than the standard list holds
  TooManyStrings,      // more string offsets than the standard list holds
  EmptyNames,          // a names section of zero bytes
  UnterminatedNames,   // a names section whose last byte is not NUL
  NamesNotUtf8,        // terminal names that are not UTF-8
  StringOutsideTable,  // a string offset at or past the table end, or a string without its NUL
};

std::string_view describe(TerminfoError error);

using TerminfoParse = std::variant<TerminalCapabilities, TerminfoError>;

// Reads the standard section of a compiled terminfo entry (term(5)); anything after it, such as
// the extended capability section, is ignored. Absent and cancelled capabilities are left out.
TerminfoParse parse_terminfo(std::string_view bytes);

}  // namespace velk
