#pragma once

#include <string>
#include <string_view>

namespace velk::visual {

// Appends any bytes as HTML text, fit for element content and for double-quoted attribute values
// alike. The bytes are read as UTF-8 with one U+FFFD for every invalid sequence; "&", "<", ">"
// and '"' become entity references. Characters an HTML document must not contain are made
// visible instead of being passed on for the browser to repair: the C0 control characters other
// than tab, line feed and carriage return become their Control Pictures (ESC as U+241B), DEL
// becomes U+2421, and the C1 controls and the noncharacters U+FFFE and U+FFFF become U+FFFD.
void append_html_escaped(std::string& out, std::string_view bytes);

std::string html_escape(std::string_view bytes);

}  // namespace velk::visual
