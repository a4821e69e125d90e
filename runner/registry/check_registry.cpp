/*
 * Words the failure text for a body that returned a non-zero status code.
 */
#include "velk/check_registry.h"

namespace velk {

std::string termination_status_failure(long long status) {
  return "the test returned a termination value with a non-zero status code (" +
         std::to_string(status) + ") which indicates a failure";
}

}  // namespace velk
