// Linked only into executables that carry the C library inside them (-static), before the
// archives, so that the linker never takes password_home.cpp's definition and with it the C
// library's getpwuid_r. That function loads the name-service modules of the glibc the executable
// was linked with at run time, which may not match (or exist on) the machine it runs on. The
// files database is read directly instead: on the machines the runner is used on, that is where
// the current user's entry is.

#include "runner/platform/password_home.h"

#include <unistd.h>

#include "runner/platform/passwd_file.h"

namespace velk {

std::optional<std::string> password_database_home() {
  return passwd_file_home("/etc/passwd", getuid());
}

}  // namespace velk
