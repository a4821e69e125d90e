#include "text/utf8.h"

#include <cstdint>
#include <cstdio>

namespace velk {
namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there form none; in that case
// `*invalid` is the length of the maximal subpart to replace by one U+FFFD (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t* invalid) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t need;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    *invalid = 1;
    return 0;
  }
  std::size_t k = 1;
  for (; k < need; ++k) {
    if (i + k >= s.size()) break;
    const unsigned char c = byte(i + k);
    const bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
    if (!ok) break;
  }
  if (k == need) return need;
  *invalid = k;
  return 0;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t invalid = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t n = sequence_length(bytes, i, &invalid);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Walks `bytes` as lossy text: `valid(run, last)` for each run of valid UTF-8 (possibly empty;
// `last` for the final one) and `replaced()` for each maximal invalid subpart between them.
template <class Valid, class Replaced>
void walk_lossy(std::string_view bytes, Valid&& valid, Replaced&& replaced) {
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    // ASCII, most of what checks print, is valid byte by byte: no call to decode it.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t invalid = 0;
    const std::size_t n = sequence_length(bytes, i, &invalid);
    if (n != 0) {
      i += n;
      continue;
    }
    valid(bytes.substr(run_start, i - run_start), false);
    replaced();
    i += invalid;
    run_start = i;
  }
  valid(bytes.substr(run_start), true);
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  walk_lossy(
      bytes, [&](std::string_view run, bool) { out.append(run); },
      [&] { out.append(kReplacement); });
  return out;
}

void utf8_lossy_pieces(std::string_view bytes, const std::function<void(std::string_view)>& piece,
                       std::size_t chunk) {
  if (chunk == 0) chunk = 1;
  std::string buffer;
  const auto flush = [&] {
    if (buffer.empty()) return;
    piece(buffer);
    buffer.clear();
  };
  const auto gather = [&](std::string_view text) {
    buffer.append(text);
    if (buffer.size() >= chunk) flush();
  };
  walk_lossy(
      bytes,
      [&](std::string_view run, bool last) {
        if (run.empty()) return;
        if (run.size() >= chunk || (last && buffer.empty())) {
          flush();
          piece(run);
        } else {
          gather(run);
        }
      },
      [&] { gather(kReplacement); });
  flush();
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    std::size_t invalid = 0;
    const std::size_t n = sequence_length(text, i, &invalid);
    if (n == 0) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[i]));
      out += hex;
      ++i;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (n == 1) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\0':
          out += "\\0";
          break;
        default:
          if (c < 0x20 || c == 0x7F) {
            char hex[12];
            std::snprintf(hex, sizeof hex, "\\u{%x}", c);
            out += hex;
          } else {
            out += static_cast<char>(c);
          }
      }
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  out += '"';
  return out;
}

}  // namespace velk
