#pragma once

#include <optional>
#include <string>

namespace velk {

// The current user's home directory in the password database, or nothing (no entry, or an empty
// home). A dynamically linked program asks the C library (password_home.cpp). A statically linked
// one reads the files database itself (static_password_home.cpp): the C library's lookup would
// load, at run time, the name-service modules of the glibc it was linked with.
std::optional<std::string> password_database_home();

}  // namespace velk
