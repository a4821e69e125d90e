#pragma once

namespace velk {

// What kind of check an entry is, as reports and filters tell them apart.
enum class CheckKind { Unit, Integration, DocExample, Other };

}  // namespace velk
