#pragma once

#include <optional>
#include <string>

#include "runner/faults/abort.h"

namespace velk::testing {

// The message of the velk::Abort that `action` ends with, or nothing when it returns normally.
// The fault report itself goes to standard error, as it does for the real process.
template <class Action>
std::optional<std::string> abort_message(Action&& action) {
  try {
    action();
  } catch (const Abort& abort) {
    return abort.message();
  }
  return std::nullopt;
}

}  // namespace velk::testing
