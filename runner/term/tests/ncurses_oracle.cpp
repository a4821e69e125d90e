/*
 * Collects what ncurses makes of terminal entries, as OracleEntry values that a test can compare
 * with its own results. ask_ncurses passes a list of names to the helper program and parses its
 * tagged lines. ask_infocmp takes the capabilities from infocmp's text instead, then sends the
 * colour and reset strings back through the helper in its --expand mode. Both depend on
 * run_command, which throws when a command fails, so a broken tool does not pass for an empty
 * answer.
 */
#include "runner/term/tests/ncurses_oracle.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "runner/term/capability_names.h"
#include "runner/term/tests/terminfo_builder.h"

namespace velk::testing {
namespace {

// Two digits make one byte, so "1b5b" gives ESC and "[". A single digit left at the end is
// dropped, and an empty text gives an empty string.
std::string from_hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(k, 2)), nullptr, 16)));
  }
  return bytes;
}

std::string to_hex(std::string_view bytes) {
  std::string hex;
  char digits[3];
  for (const char c : bytes) {
    // Without the cast a negative char would be widened with its sign: 0x80 would print as
    // ffffff80 and be cut to "ff" by the small buffer.
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
    hex += digits;
  }
  return hex;
}

// "!" means that tiparm failed. An empty field is different: the expansion worked and gave no
// bytes.
std::optional<std::string> expansion_field(const std::string& field) {
  if (field == "!") return std::nullopt;
  return from_hex(field);
}

// Runs the helper with `first` and a file holding `input` as its arguments.
std::string run_helper(const std::string& first, const std::string& input) {
  // run_command returns only after the helper has ended, so the input file is needed no longer
  // than `tmp` is in scope.
  TempDir tmp;
  tmp.write("input", input);
  return run_command(shell_quote(VELK_NCURSES_ORACLE) + " " + shell_quote(first) + " " +
                     shell_quote(tmp.str() + "/input"));
}

// The line format is described in ncurses_oracle_main.cpp.
std::vector<OracleEntry> parse_helper_output(const std::string& output) {
  std::vector<OracleEntry> entries;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string tag, key, value;
    // Fields missing from the line stay empty, so a present but empty string capability ("S cap"
    // with no hex) is stored as an empty string.
    fields >> tag >> key >> value;
    if (tag == "T") {
      // Taken from the raw line after "T ", because >> would stop at a space.
      entries.emplace_back().name = line.substr(2);
      continue;
    }
    // Every other line belongs to the latest T line, so one before the first T has no entry to go
    // to. The closing "." matches none of the tags below and is passed over.
    if (entries.empty()) throw std::runtime_error("unexpected helper output: " + line);
    OracleEntry& entry = entries.back();
    if (tag == "E") entry.setup_error = std::stoi(key);
    if (tag == "N") entry.names = from_hex(key);
    if (tag == "B") entry.booleans[key] = std::stoi(value);
    if (tag == "#") entry.numbers[key] = std::stoll(value);
    if (tag == "S") entry.strings[key] = from_hex(value);
    if (tag == "F") {
      entry.setaf[static_cast<std::uint32_t>(std::stoul(key))] = expansion_field(value);
    }
    if (tag == "R") {
      entry.reset_cap = key;
      entry.reset = expansion_field(value);
    }
  }
  return entries;
}

// A string value as infocmp writes it (\E, ^X, \n, \072 and the like) back to its bytes.
std::string infocmp_unescape(std::string_view text) {
  std::string bytes;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == '^' && k + 1 < text.size()) {
      const char next = text[++k];
      // Keeps the low five bits: ^O is 0x4f and becomes 0x0f. ^? does not follow that rule and
      // stands for DEL.
      bytes.push_back(next == '?' ? '\x7f' : static_cast<char>(next & 0x1f));
      continue;
    }
    // Ordinary characters are copied, and so is a backslash at the very end, which has nothing to
    // escape.
    if (c != '\\' || k + 1 == text.size()) {
      bytes.push_back(c);
      continue;
    }
    const char next = text[++k];
    if (next >= '0' && next <= '7') {
      int value = 0;
      std::size_t digits = 0;
      // Stops after three digits, so \0721 is ":" followed by the character 1.
      for (; digits < 3 && k < text.size() && text[k] >= '0' && text[k] <= '7'; ++digits, ++k) {
        value = value * 8 + (text[k] - '0');
      }
      // The digit loop ends one past the last digit and the outer loop will step on again, so one
      // step is taken back.
      --k;
      // A lone \0 is how terminfo source writes NUL, which compiled entries hold as 0200.
      bytes.push_back(static_cast<char>(digits == 1 && value == 0 ? 0200 : value));
      continue;
    }
    switch (next) {
      case 'E':
      case 'e':
        bytes.push_back('\x1b');
        break;
      case 'n':
      case 'l':
        bytes.push_back('\n');
        break;
      case 'r':
        bytes.push_back('\r');
        break;
      case 't':
        bytes.push_back('\t');
        break;
      case 'b':
        bytes.push_back('\b');
        break;
      case 'f':
        bytes.push_back('\f');
        break;
      case 's':
        bytes.push_back(' ');
        break;
      default:  // \\ \, \: \^
        bytes.push_back(next);
        break;
    }
  }
  return bytes;
}

bool is_standard(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Nothing is special to the shell inside single quotes except the quote itself, which is written
// by closing, escaping and reopening: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string run_command(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot start " + command);
  std::string output;
  char buffer[65536];
  // Reads to the end before pclose, so the command can finish writing. Appending by length keeps
  // NUL bytes.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  // A command ended by a signal has no exit status, so WIFEXITED is tested before WEXITSTATUS. A
  // command that the shell cannot find ends with a nonzero status and throws too.
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("failed: " + command);
  }
  return output;
}

std::vector<OracleEntry> ask_ncurses(const std::string& directory,
                                     const std::vector<std::string>& names) {
  std::string list;
  for (const auto& name : names) list += name + "\n";
  auto entries = parse_helper_output(run_helper(directory, list));
  // The helper prints a T line even for an entry that setupterm refuses, but passes over empty
  // names. Equal counts let the caller match results to names by position.
  if (entries.size() != names.size()) throw std::runtime_error("the helper skipped entries");
  return entries;
}

OracleEntry ask_infocmp(const std::string& directory, const std::string& name) {
  // setup_error stays unset. compare_entry calls itself with this result and would take the
  // infocmp path again if it were set.
  OracleEntry entry;
  entry.name = name;
  // -x because without it infocmp hides the obsolete termcap capabilities (OTbs and the like),
  // which are part of the standard section; the user-defined ones it then shows as well are
  // dropped, as our reader ignores the extended section by design.
  std::istringstream lines(run_command(shell_quote(VELK_INFOCMP) + " -1 -x -A " +
                                       shell_quote(directory) + " " + shell_quote(name)));
  for (std::string line; std::getline(lines, line);) {
    // With -1 each capability has its own line ending in a comma; comment lines and anything
    // without that comma are skipped.
    if (line.empty() || line[0] == '#' || line.back() != ',') continue;
    line.pop_back();
    // Capability lines are indented with a tab, so an unindented one is the names line.
    if (line[0] != '\t') {
      entry.names = line;
      continue;
    }
    const std::string cap = line.substr(1);
    const std::size_t equals = cap.find('=');
    const std::size_t hash = cap.find('#');
    // "=" is tested before "#" because a string's value may itself contain "#".
    if (equals != std::string::npos) {
      if (is_standard(standard_string_names(), cap.substr(0, equals))) {
        entry.strings[cap.substr(0, equals)] = infocmp_unescape(cap.substr(equals + 1));
      }
    } else if (hash != std::string::npos) {
      if (is_standard(standard_number_names(), cap.substr(0, hash))) {
        // Base 0 accepts both decimal and hexadecimal, so 80 and 0x10000 (65536) are both read
        // correctly.
        entry.numbers[cap.substr(0, hash)] = std::stoll(cap.substr(hash + 1), nullptr, 0);
      }
    } else if (cap.back() != '@' && is_standard(standard_boolean_names(), cap)) {
      entry.booleans[cap] = 1;
    }
  }

  std::string request = "T " + name + "\n";
  // Sent as hex because the bytes may include spaces or newlines, which would break the helper's
  // line format.
  if (entry.strings.contains("setaf")) request += "setaf " + to_hex(entry.strings["setaf"]) + "\n";
  // Only the first one present is sent, in the same order as the helper uses for entries that it
  // loads itself.
  for (const char* cap : {"sgr0", "sgr", "op"}) {
    if (!entry.strings.contains(cap)) continue;
    request += std::string("reset ") + cap + " " + to_hex(entry.strings[cap]) + "\n";
    break;
  }
  const auto expanded = parse_helper_output(run_helper("--expand", request));
  if (expanded.size() != 1) throw std::runtime_error("the helper did not expand " + name);
  // The expand run knows only the strings it was sent, so just the expansions are taken from it;
  // names and capabilities stay as infocmp gave them.
  entry.setaf = expanded[0].setaf;
  entry.reset_cap = expanded[0].reset_cap;
  entry.reset = expanded[0].reset;
  return entry;
}

}  // namespace velk::testing
