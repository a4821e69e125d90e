#include "ci/report/report_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace velk::ci {

bool replace_file(const std::string& path, std::string_view content, std::string_view what) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  bool ok = file != nullptr;
  if (ok) {
    ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    ok = std::fclose(file) == 0 && ok;
  }
  if (ok) ok = std::rename(partial.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int error = errno;
    std::fprintf(stderr, "error: cannot write %.*s to %s: %s\n", static_cast<int>(what.size()),
                 what.data(), path.c_str(), std::strerror(error));
    std::remove(partial.c_str());
  }
  return ok;
}

}  // namespace velk::ci
