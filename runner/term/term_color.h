#pragma once

namespace velk {

// The colours the console reports use, by terminal colour number.
enum class TermColor { Red = 1, Green = 2, Yellow = 3, Cyan = 6 };

}  // namespace velk
