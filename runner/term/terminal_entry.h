#pragma once

#include <optional>
#include <string>

#include "runner/term/terminal_capabilities.h"
#include "runner/term/terminfo_search.h"
#include "text/environment.h"

namespace velk {

// The entry used under mintty (MSYSCON=mintty.exe) when the database has none for TERM.
TerminalCapabilities mintty_builtin_entry();

// The whole content of a terminal entry file, or nothing when it cannot be read. Only regular
// files are read, so a FIFO or a device at the entry's path cannot make the lookup wait; files far
// larger than any compiled entry are refused rather than read into memory.
std::optional<std::string> read_terminfo_file(const std::string& path);

// The entry for TERM found through the environment, the built-in entry when none can be loaded
// and MSYSCON names mintty, or nothing. Failures are silent by design: without an entry the
// reports are simply written without colour.
std::optional<TerminalCapabilities> load_terminal_entry(
    const Environment& env, const HomeLookup& home_lookup = password_database_home);

}  // namespace velk
