#include "runner/platform/passwd_file.h"

#include <stdio.h>

#include <charconv>
#include <cstdlib>
#include <memory>

namespace velk {

std::optional<std::string_view> passwd_line_home(std::string_view line, uid_t uid) {
  // name:password:uid:gid:comment:home:shell. As the C library reads the file, leading blanks are
  // skipped, lines that are then empty or start with '#' are comments, and the shell is the rest
  // of the line.
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line[start] == '#') return std::nullopt;
  line.remove_prefix(start);
  std::string_view fields[6];
  for (std::string_view& field : fields) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    field = line.substr(0, colon);
    line.remove_prefix(colon + 1);
  }
  const std::string_view uid_text = fields[2];
  uid_t value = 0;
  const char* const uid_end = uid_text.data() + uid_text.size();
  const auto [end, error] = std::from_chars(uid_text.data(), uid_end, value);
  if (error != std::errc() || end != uid_end || value != uid) return std::nullopt;
  return fields[5];
}

std::optional<std::string> passwd_file_home(const char* path, uid_t uid) {
  const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "re"), fclose);
  if (!file) return std::nullopt;
  // getline grows its buffer to the longest line, whatever the length.
  char* buffer = nullptr;
  std::size_t capacity = 0;
  std::optional<std::string> home;
  for (ssize_t length; (length = getline(&buffer, &capacity, file.get())) >= 0;) {
    std::string_view line(buffer, static_cast<std::size_t>(length));
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (const std::optional<std::string_view> field = passwd_line_home(line, uid)) {
      if (!field->empty()) home.emplace(*field);
      break;
    }
  }
  free(buffer);
  return home;
}

}  // namespace velk
