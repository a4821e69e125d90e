#pragma once

#include "velk/check_registry.h"

namespace velk_models {

  // The checks of the self-test executable, in the order they run.
  velk::CheckRegistry self_test_registry();

}  // namespace velk_models
