#pragma once

#include <string>
#include <string_view>

namespace velk {

// Any text as the value of a double-quoted XML attribute. The bytes are read as UTF-8 with
// U+FFFD for invalid sequences; "&", "<", ">" and the double quote become entity references,
// and tab, line feed and carriage return become character references, so that attribute value
// normalisation cannot turn them into spaces and the document stays on one line. Characters
// that XML 1.0 cannot hold at all (the other control characters below 0x20, U+FFFE, U+FFFF)
// become U+FFFD. Plain names pass through unchanged.
std::string xml_attribute_escape(std::string_view text);

// Captured output as CDATA sections, "<![CDATA[" ... "]]>", that an XML reader turns back into
// the text exactly: "]]>" and "<?" are split across two sections, and every line feed and
// carriage return is written as "&#xA;" or "&#xD;" between sections, so that the document stays
// on one line and the reader's line-end handling has no raw carriage return to change. Invalid
// UTF-8 becomes U+FFFD and characters XML cannot hold become U+FFFD.
std::string cdata_text(std::string_view bytes);

}  // namespace velk
