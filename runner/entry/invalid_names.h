#pragma once

#include <string>

#include "velk/detail/registry_view.h"

namespace velk {

// The lines that refuse a registry whose check names are not all valid UTF-8, one per such
// check, naming where it is declared (for a registry built by hand, where it was registered) and
// showing the name with its invalid bytes escaped. Empty when every name is valid. Such a name can
// be neither listed as text nor selected by an argument, so the registry is refused at start,
// like one with two checks of the same name.
std::string invalid_name_text(const RegistryView& registry);

}  // namespace velk
