/*
 * Decides the float, text and regex relations that assertions test, and builds the texts shown
 * when they fail. The predicates only answer; the text functions are separate and mostly take
 * operands already rendered as text, while floats are rendered here. Messages are put together
 * from a headline and labelled lines, and the element and length differences are fragments made to
 * follow such a message. The fail functions hand a finished text and its location to abort.
 */
#include "velk/assertions.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "runner/faults/abort.h"

namespace velk::detail {

void fail(TextRef text, const SourceLocation& location) { abort(text, location); }

namespace {

// "assertion `{what}` failed", then ": {message}" when there is one.
DebugText headline(TextRef what, TextRef message) {
  DebugText text("assertion `");
  text += what;
  text += "` failed";
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  return text;
}

// The line feed comes first, so a line can follow any text and the message ends without one.
// Labels bring their own indentation, which is why "  left" and " right" differ: their colons line
// up.
void line(DebugText& text, TextRef label, TextRef value) {
  text += "\n";
  text += label;
  text += ": ";
  text += value;
}

DebugText number(unsigned long long value) {
  DebugText text;
  write_unsigned(text, value);
  return text;
}

DebugText quoted(TextRef value) {
  DebugText text;
  write_quoted(text, value);
  return text;
}

// A floating value's bits as an unsigned number that grows with the value, so that the distance
// between two numbers is how many representable values lie between them.
template <class Bits>
Bits ordered(Bits bits) {
  // The top bit of the pattern, which is the sign of an IEEE 754 value.
  constexpr Bits sign = Bits{1} << (sizeof(Bits) * 8 - 1);
  // Negative patterns grow as the value falls, so they are negated; the others move to the upper
  // half. For float, 0.0 (0x00000000) and -0.0 (0x80000000) both become 0x80000000, and the
  // smallest negative value, 0x80000001, becomes 0x7fffffff, one step below.
  return (bits & sign) != 0 ? ~bits + 1 : bits | sign;
}

template <class Float, class Bits>
Bits ulps_between(Float left, Float right) {
  const Bits a = ordered(std::bit_cast<Bits>(left));
  const Bits b = ordered(std::bit_cast<Bits>(right));
  // The smaller is taken from the larger, since an unsigned difference would otherwise wrap to a
  // huge distance.
  return a > b ? a - b : b - a;
}

template <class Float, class Bits>
bool within_ulps(Float left, Float right) {
  // NaN must be ruled out first: its bits would be 0 steps from themselves, yet NaN equals
  // nothing.
  if (std::isnan(left) || std::isnan(right)) return false;
  // Four steps just above 1.0f are 4 * 2^-23, about 4.8e-7; the tolerance grows and shrinks with
  // the size of the values.
  return ulps_between<Float, Bits>(left, right) <= 4;
}

template <class Float, class Bits>
DebugText float_eq(TextRef message, Float left, Float right) {
  DebugText text = headline("left == right within 4 ulps", message);
  line(text, "  left", debug_form(left));
  line(text, " right", debug_form(right));
  DebugText difference = debug_form(left < right ? right - left : left - right);
  // A distance in ulps has no meaning for NaN, so only the difference itself is shown then.
  if (!std::isnan(left) && !std::isnan(right)) {
    difference += " (";
    difference += number(ulps_between<Float, Bits>(left, right));
    difference += " ulps)";
  }
  line(text, "  difference", difference);
  return text;
}

}  // namespace

DebugText comparison_text(TextRef op, TextRef message, TextRef left, TextRef right,
                          TextRef detail) {
  DebugText what("left ");
  what += op;
  what += " right";
  DebugText text = headline(what, message);
  line(text, "  left", left);
  line(text, " right", right);
  // Added as it is, so a detail must begin with its own line feed, as the two difference texts
  // below do.
  text += detail;
  return text;
}

DebugText assertion_text(TextRef message) {
  DebugText text("assertion failed");
  if (!message.empty()) {
    text += ": ";
    text += message;
  }
  return text;
}

DebugText element_difference_text(std::size_t index, TextRef left, TextRef right) {
  const DebugText at = number(index);
  DebugText text("\n  first difference at index ");
  text += at;
  DebugText left_label("  left[");
  left_label += at;
  left_label += "]";
  DebugText right_label(" right[");
  right_label += at;
  right_label += "]";
  line(text, left_label, left);
  line(text, right_label, right);
  return text;
}

DebugText length_difference_text(std::size_t left_size, std::size_t right_size, TextRef extra) {
  // The first index that only the longer side has. With sizes 2 and 3 the text reads "lengths
  // differ: 2 != 3" and `extra` is labelled " right[2]". The sizes must differ, or the label would
  // point past both sides.
  const std::size_t shorter = left_size < right_size ? left_size : right_size;
  DebugText text("\n  lengths differ: ");
  text += number(left_size);
  text += " != ";
  text += number(right_size);
  DebugText label(left_size > right_size ? "  left[" : " right[");
  label += number(shorter);
  label += "]";
  line(text, label, extra);
  return text;
}

DebugText near_text(TextRef message, TextRef left, TextRef right, TextRef difference,
                    TextRef tolerance) {
  DebugText text = headline("|left - right| <= tolerance", message);
  line(text, "  left", left);
  line(text, " right", right);
  line(text, "  difference", difference);
  line(text, "  tolerance", tolerance);
  return text;
}

bool within_4_ulps(float left, float right) {
  // The unsigned type must be as wide as the float: std::bit_cast requires it, and `ordered` looks
  // for the sign in the top bit.
  return within_ulps<float, std::uint32_t>(left, right);
}
bool within_4_ulps(double left, double right) {
  return within_ulps<double, std::uint64_t>(left, right);
}

DebugText float_eq_text(TextRef message, float left, float right) {
  return float_eq<float, std::uint32_t>(message, left, right);
}
DebugText float_eq_text(TextRef message, double left, double right) {
  return float_eq<double, std::uint64_t>(message, left, right);
}

bool text_contains(TextRef text, TextRef part) {
  // An empty part is found in any text, the empty one included.
  return std::string_view(text).find(std::string_view(part)) != std::string_view::npos;
}
bool text_starts_with(TextRef text, TextRef prefix) {
  return std::string_view(text).starts_with(std::string_view(prefix));
}
bool text_ends_with(TextRef text, TextRef suffix) {
  return std::string_view(text).ends_with(std::string_view(suffix));
}

DebugText text_relation_text(TextRef relation, TextRef part_label, TextRef message, TextRef text,
                             TextRef part) {
  DebugText what("text ");
  what += relation;
  what += " ";
  what += part_label;
  DebugText out = headline(what, message);
  line(out, "  text", quoted(text));
  DebugText label;
  // Pads the label to the six columns of "  text": "part" gets two spaces, "prefix" none.
  for (std::size_t width = part_label.size(); width < 6; ++width) label += " ";
  label += part_label;
  line(out, label, quoted(part));
  return out;
}

bool regex_matches(TextRef text, TextRef pattern, DebugText& error) {
  try {
    const std::regex expression(pattern.data(), pattern.size(), std::regex::ECMAScript);
    // The whole text has to match, not just a part of it: the pattern "b" does not match "abc".
    return std::regex_match(text.data(), text.data() + text.size(), expression);
  } catch (const std::regex_error& invalid) {
    // False with an error set means that the regex itself failed; on a plain mismatch `error` is
    // left untouched, so it should be empty on entry.
    error = DebugText(invalid.what());
    return false;
  }
}

DebugText matches_text(TextRef message, TextRef text, TextRef pattern, TextRef error) {
  DebugText out = headline("text matches regex", message);
  line(out, "  text", quoted(text));
  line(out, " regex", quoted(pattern));
  if (!error.empty()) line(out, " error", error);
  return out;
}

DebugText range_contains_text(TextRef message, TextRef range, TextRef value) {
  DebugText out = headline("range contains value", message);
  line(out, " range", range);
  line(out, " value", value);
  return out;
}

void fail_comparison(TextRef op, TextRef custom_message, TextRef left, TextRef right,
                     const SourceLocation& location) {
  fail(comparison_text(op, custom_message, left, right), location);
}

void fail_assertion(TextRef custom_message, const SourceLocation& location) {
  fail(assertion_text(custom_message), location);
}

}  // namespace velk::detail
