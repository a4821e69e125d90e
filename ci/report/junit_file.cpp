#include "ci/report/junit_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ci/report/junit_document.h"

namespace velk::ci {

bool JunitFile::write(const RunRecords& records) {
  const std::string document = junit_document(records);
  const std::string partial = path_ + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  bool ok = file != nullptr;
  if (ok) {
    ok = std::fwrite(document.data(), 1, document.size(), file) == document.size();
    ok = std::fclose(file) == 0 && ok;
  }
  if (ok) ok = std::rename(partial.c_str(), path_.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "error: cannot write the JUnit document to %s: %s\n", path_.c_str(),
                 std::strerror(errno));
    std::remove(partial.c_str());
  }
  return ok;
}

}  // namespace velk::ci
