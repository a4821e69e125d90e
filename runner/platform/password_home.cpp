// The password-database lookup of a dynamically linked program. This file holds that function
// alone: a statically linked executable brings its own definition (static_password_home.cpp)
// before the archives, and nothing else here may make the linker take this member, which would
// pull in getpwuid_r.

#include "runner/platform/password_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>

namespace velk {

std::optional<std::string> password_database_home() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::size_t size = suggested > 0 ? static_cast<std::size_t>(suggested) : 16384;
  for (;;) {
    const std::unique_ptr<char[]> buffer(new char[size]);
    passwd entry{};
    passwd* found = nullptr;
    const int error = getpwuid_r(getuid(), &entry, buffer.get(), size, &found);
    if (error == ERANGE && size < (std::size_t{1} << 20)) {
      size *= 2;
      continue;
    }
    if (found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
      return std::nullopt;
    }
    return std::string(found->pw_dir);
  }
}

}  // namespace velk
