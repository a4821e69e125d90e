// Prints what ncurses' own library makes of terminal entries, for the oracle test to compare
// with our reader and expander.
//
// Usage: ncurses_oracle DIRECTORY NAMES-FILE
//
// For every name in NAMES-FILE (one a line) it loads the entry with TERMINFO=DIRECTORY and prints
//   T name            the entry starts
//   E code            setupterm failed with this error code (and nothing else for the entry)
//   N hex             the names line
//   B cap value       every boolean that is not 0
//   # cap value       every number that is not absent (-1)
//   S cap hex         every string that is present (neither absent nor cancelled)
//   F colour hex|!    setaf expanded by tiparm for the colours 0-7 in order, ! when it failed
//   R cap hex|!       the first present of sgr0, sgr and op expanded with nine zero parameters
//   .                 the entry ends
// Texts are written as lower-case hexadecimal bytes, so any byte survives the pipe.
//
// Usage: ncurses_oracle --expand STRINGS-FILE
// expands strings with tiparm alone, for entries that setupterm refuses to set up (hardcopy and
// generic terminals). STRINGS-FILE holds "T name", "setaf hex" and "reset cap hex" lines; the
// output has the T, F, R and . lines above.

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include <curses.h>
#include <term.h>

// ncurses keeps caches for the life of the process; they are not this program's leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

void print_hex(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) printf("%02x", static_cast<unsigned char>(*p));
}

bool present(const char* value) {
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

const char* string_cap(const char* name) { return tigetstr(const_cast<char*>(name)); }

void print_expansion(const char* expanded) {
  if (expanded == nullptr) {
    printf("!");
  } else {
    print_hex(expanded);
  }
  printf("\n");
}

void expand_setaf(const char* setaf) {
  for (int color = 0; color < 8; ++color) {
    printf("F %d ", color);
    print_expansion(tiparm(setaf, color));
  }
}

void expand_reset(const char* cap, const char* value) {
  printf("R %s ", cap);
  print_expansion(tiparm(value, 0, 0, 0, 0, 0, 0, 0, 0, 0));
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
  }
  return bytes;
}

int expand_strings(const char* path) {
  std::ifstream input(path);
  bool open = false;
  for (std::string line; std::getline(input, line);) {
    std::istringstream fields(line);
    std::string tag, first, second;
    fields >> tag >> first >> second;
    if (tag == "T") {
      if (open) printf(".\n");
      printf("T %s\n", line.substr(2).c_str());
      open = true;
    } else if (tag == "setaf") {
      expand_setaf(from_hex(first).c_str());
    } else if (tag == "reset") {
      expand_reset(first.c_str(), from_hex(second).c_str());
    }
  }
  if (open) printf(".\n");
  return 0;
}

void describe(const std::string& name, int null_fd) {
  printf("T %s\n", name.c_str());
  int error = 0;
  if (setupterm(const_cast<char*>(name.c_str()), null_fd, &error) != OK) {
    printf("E %d\n.\n", error);
    return;
  }
  printf("N ");
  print_hex(cur_term->type.term_names);
  printf("\n");
  for (int i = 0; boolnames[i] != nullptr; ++i) {
    const int value = tigetflag(const_cast<char*>(boolnames[i]));
    if (value != 0) printf("B %s %d\n", boolnames[i], value);
  }
  for (int i = 0; numnames[i] != nullptr; ++i) {
    const int value = tigetnum(const_cast<char*>(numnames[i]));
    if (value != -1) printf("# %s %d\n", numnames[i], value);
  }
  for (int i = 0; strnames[i] != nullptr; ++i) {
    const char* value = string_cap(strnames[i]);
    if (!present(value)) continue;
    printf("S %s ", strnames[i]);
    print_hex(value);
    printf("\n");
  }
  if (const char* setaf = string_cap("setaf"); present(setaf)) expand_setaf(setaf);
  for (const char* cap : {"sgr0", "sgr", "op"}) {
    const char* value = string_cap(cap);
    if (!present(value)) continue;
    expand_reset(cap, value);
    break;
  }
  printf(".\n");
  del_curterm(cur_term);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s DIRECTORY NAMES-FILE | --expand STRINGS-FILE\n", argv[0]);
    return 2;
  }
  if (std::string(argv[1]) == "--expand") return expand_strings(argv[2]);
  setenv("TERMINFO", argv[1], 1);
  unsetenv("TERMINFO_DIRS");
  // Keep the screen size out of "lines" and "cols": only the entry's own values count.
  use_env(FALSE);
  const int null_fd = open("/dev/null", O_RDWR);
  std::ifstream names(argv[2]);
  for (std::string name; std::getline(names, name);) {
    if (!name.empty()) describe(name, null_fd);
  }
  return 0;
}
