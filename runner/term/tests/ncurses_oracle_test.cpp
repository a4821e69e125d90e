// Compares our reader, search and expander with ncurses itself on every compiled entry of the
// system's terminal database. The ncurses side comes from a small helper program linked with
// libtinfo (setupterm, tigetflag/tigetnum/tigetstr, tiparm); see ncurses_oracle_main.cpp.
//
// Differences explained by deliberate rules, and so counted but not failed:
// - NUL from %c: ncurses writes the byte 0200 where an expansion holds a NUL byte, since its
//   results are C strings; we write the NUL itself.
// - Refused malformed strings: where a string pops an empty stack, uses a text as a number (or
//   the other way round), divides by zero or ends in a lone "%", ncurses quietly goes on with 0
//   or an empty text or drops the "%"; our expander reports an error, and the terminal then has
//   no such sequence and writes nothing for it.
// - Padding: tiparm keeps delays such as "$<2>" in its result, for tputs to act on; our terminal
//   leaves them out. ncurses' sequences are compared with their padding removed (by a pattern of
//   this test's own, not by the code under test).
// - Hardcopy and generic entries (hc, gn): ncurses' setupterm refuses to set them up, so their
//   capabilities are compared with `infocmp -1` and their sequences with tiparm alone.

#include <velk/velk.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <utility>

#include "runner/term/color_terminal.h"
#include "runner/term/parameterized_string.h"
#include "runner/term/terminal_entry.h"
#include "runner/term/terminfo_reader.h"
#include "runner/term/tests/ncurses_oracle.h"
#include "runner/term/tests/terminfo_builder.h"

namespace velk {
namespace {

namespace fs = std::filesystem;

using testing::ask_infocmp;
using testing::ask_ncurses;
using testing::OracleEntry;
using testing::shell_quote;

class CollectingStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override { text_.append(bytes); }
  void flush() override {}
  std::string take() { return std::exchange(text_, std::string()); }

 private:
  std::string text_;
};

struct Findings {
  std::vector<std::string> unexplained;
  std::map<std::string, int> explained;  // by rule
};

// What our terminal wrote for one sequence, or the message of its error.
struct Produced {
  bool wrote = false;
  std::string bytes;
  std::optional<std::string> error;
};

template <typename Operation>
Produced produce(CollectingStream& out, Operation operation) {
  Produced produced;
  try {
    produced.wrote = operation();
  } catch (const OutputError& error) {
    produced.error = error.what();
  }
  produced.bytes = out.take();
  return produced;
}

std::string printable(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      text += escaped;
    }
  }
  return text;
}

// The length of the delay `$<digits[.digit][*|*/|/|/*]>` at `at`, or 0. Written out here rather
// than taken from the runner, so that the oracle stays independent of the code it checks.
// (std::regex would do, but g++ 12 reports false uninitialized reads inside it under ASan.)
std::size_t delay_length(const std::string& text, std::size_t at) {
  std::size_t i = at;
  const auto digit = [&](std::size_t k) {
    return k < text.size() && text[k] >= '0' && text[k] <= '9';
  };
  if (text.compare(i, 2, "$<") != 0) return 0;
  i += 2;
  if (!digit(i)) return 0;
  while (digit(i)) ++i;
  if (i < text.size() && text[i] == '.' && digit(i + 1)) i += 2;
  for (const char* suffix : {"*/", "/*", "*", "/"}) {
    if (text.compare(i, std::strlen(suffix), suffix) == 0) {
      i += std::strlen(suffix);
      break;
    }
  }
  return i < text.size() && text[i] == '>' ? i + 1 - at : 0;
}

// A sequence as a terminal gets it from tputs: ncurses' expansion without its delays.
std::string without_padding(const std::string& theirs) {
  std::string text;
  for (std::size_t i = 0; i < theirs.size();) {
    if (const std::size_t n = delay_length(theirs, i); n != 0) {
      i += n;
    } else {
      text += theirs[i++];
    }
  }
  return text;
}

// Compares one sequence: ncurses' expansion (nothing when tiparm failed) with what our terminal
// wrote, knowing whether our expander could expand the string at all.
void compare_sequence(const std::string& what, const std::optional<std::string>& theirs,
                      const Expansion& our_expansion, const Produced& ours, Findings& findings) {
  if (ours.error) {
    findings.unexplained.push_back(what + ": our terminal failed (" + *ours.error + ")");
    return;
  }
  if (const auto* error = std::get_if<ExpansionError>(&our_expansion)) {
    if (ours.wrote || !ours.bytes.empty()) {
      findings.unexplained.push_back(what + ": written although it cannot be expanded");
      return;
    }
    if (!theirs) return;  // neither has a sequence
    const std::string& message = error->message;
    const bool refused =
        message.starts_with("missing operand") || message.find(" needs a ") != std::string::npos ||
        message.starts_with("division by zero") || message.starts_with("incomplete % operation");
    if (refused) {
      ++findings.explained["refused malformed string"];
      return;
    }
    findings.unexplained.push_back(what + ": our expansion failed (" + message +
                                   "), ncurses gave \"" + printable(*theirs) + "\"");
    return;
  }
  if (!theirs) {
    findings.unexplained.push_back(what + ": ncurses failed, we gave \"" + printable(ours.bytes) +
                                   "\"");
    return;
  }
  const std::string expected = without_padding(*theirs);
  if (expected != *theirs) ++findings.explained["padding left out"];
  if (ours.bytes == expected) return;
  std::string nul_as_0200 = ours.bytes;
  for (char& c : nul_as_0200) {
    if (c == '\0') c = '\x80';
  }
  if (nul_as_0200 == expected) {
    ++findings.explained["NUL from %c"];
    return;
  }
  findings.unexplained.push_back(what + ": we gave \"" + printable(ours.bytes) + "\", ncurses \"" +
                                 printable(*theirs) + "\"");
}

template <typename Ours, typename Theirs>
void compare_maps(const std::string& what, const Ours& ours, const Theirs& theirs,
                  Findings& findings) {
  std::ostringstream diff;
  for (const auto& [key, value] : ours) {
    if (!theirs.contains(key)) diff << " only ours: " << key;
  }
  for (const auto& [key, value] : theirs) {
    const auto found = ours.find(key);
    if (found == ours.end()) {
      diff << " only ncurses: " << key;
    } else if (!(found->second == value)) {
      diff << " differs: " << key;
    }
  }
  if (!diff.str().empty()) findings.unexplained.push_back(what + ":" + diff.str());
}

std::optional<std::string> no_home() { return std::nullopt; }

void compare_entry(const std::string& directory, const OracleEntry& theirs, Findings& findings) {
  const std::string where = directory + " " + theirs.name;
  const MapEnvironment env{{"TERM", theirs.name}, {"TERMINFO", directory}};
  const auto ours = load_terminal_entry(env, no_home);
  if (theirs.setup_error) {
    if (ours && (ours->booleans.contains("hc") || ours->booleans.contains("gn"))) {
      ++findings.explained["hardcopy or generic entry, compared with infocmp"];
      return compare_entry(directory, ask_infocmp(directory, theirs.name), findings);
    }
    if (ours) findings.unexplained.push_back(where + ": ncurses cannot load it, we can");
    return;
  }
  if (!ours) {
    std::string reason = "not found";
    const auto path = find_terminfo_file(theirs.name, terminfo_directories(env, no_home));
    if (path) {
      const auto parsed = parse_terminfo(read_terminfo_file(*path).value_or(""));
      if (const auto* error = std::get_if<TerminfoError>(&parsed)) reason = describe(*error);
    }
    findings.unexplained.push_back(where + ": we cannot load it: " + reason);
    return;
  }

  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    const std::size_t bar = theirs.names.find('|', start);
    names.push_back(theirs.names.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  if (names != ours->names) findings.unexplained.push_back(where + ": names differ");

  std::map<std::string, int> booleans;
  for (const auto& name : ours->booleans) booleans[name] = 1;
  compare_maps(where + " booleans", booleans, theirs.booleans, findings);
  std::map<std::string, long long> numbers;
  for (const auto& [name, value] : theirs.numbers) {
    if (value >= 0) numbers[name] = value;  // -2: cancelled
  }
  compare_maps(where + " numbers", ours->numbers, numbers, findings);
  compare_maps(where + " strings", ours->strings, theirs.strings, findings);

  CollectingStream out;
  ColorTerminal terminal(*ours, out);
  // Our expander on the same strings in the same order as the terminal, to tell the strings it
  // cannot expand.
  StaticVariables statics;
  for (std::uint32_t color = 0; color < 8; ++color) {
    const auto produced = produce(out, [&] { return terminal.set_foreground_number(color); });
    const std::string what = where + " setaf " + std::to_string(color);
    if (color >= terminal.color_count()) {
      if (produced.wrote || produced.error) {
        findings.unexplained.push_back(what + ": written beyond the colour count");
      }
      continue;
    }
    const auto found = theirs.setaf.find(color);
    if (found == theirs.setaf.end()) {
      findings.unexplained.push_back(what + ": ncurses has no setaf");
      continue;
    }
    const TermParameter parameters[] = {static_cast<std::int32_t>(color)};
    const auto expansion = expand_parameterized(ours->strings.at("setaf"), parameters, statics);
    compare_sequence(what, found->second, expansion, produced, findings);
  }
  const auto reset = produce(out, [&] { return terminal.reset_attributes(); });
  if (!theirs.reset_cap) {
    if (reset.wrote || reset.error) {
      findings.unexplained.push_back(where + ": reset written without sgr0, sgr or op");
    }
  } else if (!ours->strings.contains(*theirs.reset_cap)) {
    findings.unexplained.push_back(where + ": we have no " + *theirs.reset_cap);
  } else {
    const auto expansion = expand_parameterized(ours->strings.at(*theirs.reset_cap), {}, statics);
    compare_sequence(where + " reset (" + *theirs.reset_cap + ")", theirs.reset, expansion, reset,
                     findings);
  }
}

// Every entry file below the directory, by terminal name.
std::vector<std::string> entry_names(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& sub : fs::directory_iterator(directory, error)) {
    if (!sub.is_directory()) continue;
    for (const auto& file : fs::directory_iterator(sub.path(), error)) {
      if (file.is_regular_file()) names.push_back(file.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

struct Tally {
  Findings findings;
  std::size_t entries = 0;
  std::size_t agreeing = 0;  // without any difference, explained or not
};

void compare_all(const std::string& directory, const std::vector<OracleEntry>& entries,
                 Tally& tally) {
  for (const auto& theirs : entries) {
    Findings mine;
    compare_entry(directory, theirs, mine);
    ++tally.entries;
    if (mine.unexplained.empty() && mine.explained.empty()) ++tally.agreeing;
    tally.findings.unexplained.insert(tally.findings.unexplained.end(), mine.unexplained.begin(),
                                      mine.unexplained.end());
    for (const auto& [rule, count] : mine.explained) tally.findings.explained[rule] += count;
  }
}

void report(const Tally& tally) {
  std::cout << "ncurses oracle: " << tally.entries << " entries, " << tally.agreeing
            << " agree in every compared value";
  for (const auto& [rule, count] : tally.findings.explained) {
    std::cout << "; " << count << " times the rule \"" << rule << "\"";
  }
  const auto& unexplained = tally.findings.unexplained;
  std::cout << "; " << unexplained.size() << " unexplained differences\n";
  for (std::size_t k = 0; k < unexplained.size() && k < 30; ++k) {
    std::cout << "  " << unexplained[k] << "\n";
  }
}

VELK_CHECK("term::ncurses_oracle::every_system_entry_matches") {
  Tally tally;
  for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    const auto names = entry_names(directory);
    if (!names.empty()) compare_all(directory, ask_ncurses(directory, names), tally);
  }
  report(tally);
  if (tally.entries < 1000) {
    std::cout << "note: only " << tally.entries
              << " entries; the package ncurses-term holds the full database\n";
  }
  assert_gt(tally.entries, 0u, "no terminal database found");
  expect_eq(tally.findings.unexplained.size(), 0u, "unexplained differences, listed above");
}

// Entries compiled by tic for this test: one in the legacy layout, one whose numbers need the
// extended-number layout, both with user-defined capabilities in an extended section.
constexpr std::string_view kSource =
    "velk-legacy|velk legacy test,\n"
    "\tam, xenl, Tc, colors#8, cols#80, pairs#64, U8#1,\n"
    "\tsetaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, sgr0=\\E(B\\E[m, Smulx=\\E[4:%p1%dm,\n"
    "velk-extended|velk extended-number test,\n"
    "\tbce, colors#0x1000000, pairs#0x10000, lines#40000, Tc,\n"
    "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
    "%p1%{255}%&%d%;m,\n"
    "\tsetab=\\E[4%p1%dm, op=\\E[39;49m,\n";

class TicBuilt {
 public:
  TicBuilt() {
    tmp_.write("source.ti", kSource);
    const std::string command = shell_quote(VELK_TIC) + " -x -o " + shell_quote(db()) + " " +
                                shell_quote(tmp_.str() + "/source.ti");
    assert_eq(std::system(command.c_str()), 0, command);
  }
  std::string db() const { return tmp_.str() + "/db"; }
  std::optional<std::string> loaded_name(MapEnvironment env) const {
    const auto caps = load_terminal_entry(env, no_home);
    if (!caps) return std::nullopt;
    return caps->names.at(0);
  }
  int magic(const std::string& name) const {
    const std::string bytes = read_terminfo_file(db() + "/v/" + name).value_or("  ");
    return static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
  }

 private:
  testing::TempDir tmp_;
};

VELK_CHECK_F("term::ncurses_oracle::both_layouts_match_ncurses", TicBuilt, tic) {
  expect_eq(tic.magic("velk-legacy"), 0432);
  expect_eq(tic.magic("velk-extended"), 01036);
  Tally tally;
  compare_all(tic.db(), ask_ncurses(tic.db(), {"velk-legacy", "velk-extended"}), tally);
  report(tally);
  expect_eq(tally.agreeing, 2u);

  const auto extended =
      load_terminal_entry(MapEnvironment{{"TERM", "velk-extended"}, {"TERMINFO", tic.db()}});
  assert_true(extended.has_value(), "velk-extended not loaded");
  expect_eq(extended->numbers.at("colors"), 0x1000000u);
  expect_eq(extended->numbers.at("lines"), 40000u);
  expect_eq(extended->booleans.contains("Tc"), false);  // user-defined: not read
  CollectingStream out;
  ColorTerminal terminal(*extended, out);
  terminal.set_foreground_number(12);  // a bright colour that the terminal has
  expect_eq(out.take(), "\x1b[38;2;0;0;12m");
}

VELK_CHECK_F("term::ncurses_oracle::found_through_terminfo_dirs_and_the_hex_subdirectory", TicBuilt,
             tic) {
  const std::string dirs = "/nonexistent::" + tic.db();
  expect_eq(tic.loaded_name({{"TERM", "velk-legacy"}, {"TERMINFO_DIRS", dirs}}), "velk-legacy");
  expect_eq(tic.loaded_name({{"TERM", "velk-legacy"}, {"TERMINFO", tic.db()}}), "velk-legacy");
  expect_eq(tic.loaded_name({{"TERM", "velk-legacy"}, {"TERMINFO_DIRS", "/nonexistent"}}),
            std::nullopt);

  fs::rename(tic.db() + "/v", tic.db() + "/76");
  expect_eq(tic.loaded_name({{"TERM", "velk-legacy"}, {"TERMINFO_DIRS", dirs}}), "velk-legacy");
  expect_eq(tic.loaded_name({{"TERM", "velk-extended"}, {"TERMINFO", tic.db()}}), "velk-extended");
}

}  // namespace
}  // namespace velk
