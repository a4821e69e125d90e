/*
 * Checks parse_terminfo from both sides: good entries must give the expected capability names and
 * values, and damaged ones must give one particular TerminfoError. Input comes from
 * build_terminfo, apart from one complete entry kept as hex and a few literal fragments. Good
 * entries pass through loaded(), which turns a parse error into a failed expectation. Many broken
 * ones are valid() with a single field or byte changed, so kValidStringsAt and the literal offsets
 * depend on the exact section sizes of that fixture.
 */
#include "runner/term/terminfo_reader.h"

#include <velk/velk.h>

#include <functional>

#include "runner/term/capability_names.h"
#include "runner/term/tests/terminfo_builder.h"

namespace velk {
namespace {

using testing::build_terminfo;
using testing::put_i16;
using testing::TerminfoImage;

// Unwraps a parse that should succeed. On an error it records a failure with the reason and
// returns empty capabilities, so the caller still has a value to compare.
TerminalCapabilities loaded(std::string_view bytes) {
  auto parsed = parse_terminfo(bytes);
  if (auto* error = std::get_if<TerminfoError>(&parsed)) {
    expect_true(false, "not loaded: " + std::string(describe(*error)));
    return {};
  }
  return std::get<TerminalCapabilities>(parsed);
}

std::string from_hex(std::string_view hex) {
  std::string bytes;
  // The stride of 3 is two digits and one separator, so each line of a split literal has to end in
  // a space, or every byte after the join is misread. The last pair needs no separator.
  for (std::size_t k = 0; k + 1 < hex.size(); k += 3) {
    // std::stoi has no string_view overload, hence the temporary string; base 16 is passed because
    // the pairs carry no "0x" prefix.
    bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(k, 2)), nullptr, 16)));
  }
  return bytes;
}

// The adm3a entry of the term(5) manual page, byte for byte as tic wrote it.
std::string adm3a_bytes() {
  return from_hex(
      "1a 01 10 00 02 00 03 00 82 00 31 00 61 64 6d 33 "
      "61 7c 6c 73 69 20 61 64 6d 33 61 00 00 01 50 00 "
      "ff ff 18 00 ff ff 00 00 02 00 ff ff ff ff 04 00 "
      "ff ff ff ff ff ff ff ff 0a 00 25 00 27 00 ff ff "
      "29 00 ff ff ff ff 2b 00 ff ff 2d 00 ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff "
      "ff ff ff ff ff ff 2f 00 07 00 0d 00 1a 24 3c 31 "
      "3e 00 1b 3d 25 70 31 25 7b 33 32 7d 25 2b 25 63 "
      "25 70 32 25 7b 33 32 7d 25 2b 25 63 00 0a 00 1e "
      "00 08 00 0c 00 0b 00 0a 00");
}

VELK_CHECK("term::terminfo_reader::reads_the_manual_page_example_entry") {
  const std::string bytes = adm3a_bytes();
  // Guards the hex above against a lost byte: header 12, names 16, flags 2, numbers 3 * 2, string
  // offsets 130 * 2 and table 49 make 345, which is 0x159. No pad is needed, since the numbers
  // start at offset 30.
  assert_eq(bytes.size(), 0x159u);
  TerminalCapabilities expected;
  expected.names = {"adm3a", "lsi adm3a"};
  expected.booleans = {"am"};
  // The second of the three numbers is stored as ff ff, the absent marker, so it has no key here
  // at all rather than a value of -1.
  expected.numbers = {{"cols", 80}, {"lines", 24}};
  // Values are compared as stored: the "$<1>" delay and the "%p1" parameter codes come back as
  // plain text, neither expanded nor removed.
  expected.strings = {{"bel", "\x07"},       {"cr", "\r"},
                      {"clear", "\x1a$<1>"}, {"cup", "\x1b=%p1%{32}%+%c%p2%{32}%+%c"},
                      {"cud1", "\n"},        {"home", "\x1e"},
                      {"cub1", "\b"},        {"cuf1", "\f"},
                      {"cuu1", "\x0b"},      {"ind", "\n"}};
  expect_eq(loaded(bytes), expected);
}

// One number width to test, selected by the magic that the image is built with.
struct LayoutCase {
  const char* name;
  std::uint16_t magic;
};

// The magics are octal: 0432 (0x011a) marks 16-bit numbers and 01036 (0x021e) marks 32-bit ones.
const LayoutCase kLayouts[] = {
    {"legacy", 0432},
    {"extended", 01036},
};

VELK_CHECK_CASES("term::terminfo_reader::number_layout", kLayouts, [](const LayoutCase& c) {
  const std::uint16_t magic = c.magic;
  TerminfoImage image;
  image.magic = magic;
  image.booleans = {1, 0, 0xFE, 1};  // bw, am absent, xsb cancelled, xhp
  // -1 is absent and -2 is cancelled, and neither may appear in the result. The last value tells
  // the layouts apart: 32767 is the largest signed 16-bit number, while 0x1000000 has its low 16
  // bits all zero and survives only if four bytes are read.
  image.numbers = {80, -1, 24, -2, magic == 0432 ? 32767 : 0x1000000};
  // An absent string gets no key, but a present empty one does: the first entry vanishes from the
  // expected map, while the third stays as "cr" with the value "".
  image.strings = {std::nullopt, std::string("\x07"), std::string(), std::string("\x1b[%i")};
  TerminalCapabilities expected;
  expected.names = {"velk-test", "velk test terminal"};
  expected.booleans = {"bw", "xhp"};
  expected.numbers = {{"cols", 80}, {"lines", 24}, {"xmc", magic == 0432 ? 32767u : 0x1000000u}};
  expected.strings = {{"bel", "\x07"}, {"cr", ""}, {"csr", "\x1b[%i"}};
  expect_eq(loaded(build_terminfo(image)), expected);
});

// The names without their NUL, and how many boolean bytes follow them; together these decide
// whether a pad byte is needed.
struct AlignmentCase {
  const char* name;
  const char* names;
  std::size_t flags;
};

// Names of 3 and 4 bytes with their NUL, then 0 to 2 flags: the numbers start at odd and even
// offsets.
const AlignmentCase kAlignments[] = {
    {"names_ab_0_flags", "ab", 0},  {"names_ab_1_flag", "ab", 1},
    {"names_ab_2_flags", "ab", 2},  {"names_abc_0_flags", "abc", 0},
    {"names_abc_1_flag", "abc", 1}, {"names_abc_2_flags", "abc", 2},
};

// Numbers are aligned on even offsets after odd or even sections.
VELK_CHECK_CASES("term::terminfo_reader::number_alignment", kAlignments,
                 [](const AlignmentCase& c) {
                   // With "ab" and no flags the numbers would start at 12 + 3 = 15, so one pad
                   // byte moves them to 16; with one flag they start at 16 and there is no pad.
                   TerminfoImage image;
                   image.names = c.names;
                   image.booleans.assign(c.flags, 1);
                   image.numbers = {7};
                   image.strings = {std::string("x")};
                   const auto caps = loaded(build_terminfo(image));
                   expect_eq(caps.numbers.at("cols"), 7u);
                   // The string is checked as well because its offset and table come after the
                   // numbers, so an alignment mistake would shift them too.
                   expect_eq(caps.strings.at("cbt"), "x");
                 });

VELK_CHECK("term::terminfo_reader::ignores_what_follows_the_standard_section") {
  TerminfoImage image;
  image.numbers = {8};
  const std::string bytes = build_terminfo(image);
  // The explicit length 14 is needed because the literal holds NUL bytes, at which a plain
  // conversion from a C string would stop after one byte.
  expect_eq(loaded(bytes + std::string("\x01\x00\x02\x00\xff\xff garbage", 14)), loaded(bytes));
}

VELK_CHECK("term::terminfo_reader::accepts_full_standard_lists_and_absent_marker_lengths") {
  TerminfoImage image;
  // Each list is filled to its exact limit, the largest count that is still accepted; the broken
  // cases 45, 40 and 415 go one past it.
  image.booleans.assign(standard_boolean_names().size(), 1);
  image.numbers.assign(standard_number_names().size(), 3);
  image.strings.assign(standard_string_names().size(), std::string("s"));
  const auto caps = loaded(build_terminfo(image));
  expect_eq(caps.booleans.size(), 44u);
  expect_eq(caps.numbers.size(), 39u);
  expect_eq(caps.strings.size(), 414u);
  expect_true(caps.booleans.contains("OTxr"), "OTxr");
  expect_eq(caps.strings.at("box1"), "s");

  // -1 in a count reads as an empty section.
  TerminfoImage empty;
  std::string bytes = build_terminfo(empty);
  for (const std::size_t at : {testing::kBooleanCountAt, testing::kNumberCountAt,
                               testing::kStringCountAt, testing::kTableSizeAt}) {
    // The names size is not patched along with these, because -1 there is an error (EmptyNames)
    // rather than an empty section.
    put_i16(bytes, at, -1);
  }
  expect_eq(loaded(bytes).names, (std::vector<std::string>{"velk-test", "velk test terminal"}));
}

// The bytes come from a function, so each entry is built when its case runs and not while the
// static table is being initialised.
struct BrokenCase {
  const char* name;
  std::function<std::string()> bytes;
  TerminfoError expected;
};

// The base for the broken cases. Its string table is 6 bytes, "\x1b[Z" and "\r" each with a NUL,
// and the whole entry is 48 + 6 + 6 = 60 bytes. A change to any section here also moves the
// offsets used below.
std::string valid() {
  TerminfoImage image;
  image.booleans = {1, 1, 0};
  image.numbers = {80, 24};
  image.strings = {std::string("\x1b[Z"), std::nullopt, std::string("\r")};
  return build_terminfo(image);
}

// Takes the entry by value, so a case patches its own copy and leaves all other fields intact.
std::string with_i16(std::string bytes, std::size_t at, std::int16_t value) {
  put_i16(bytes, at, value);
  return bytes;
}

std::string with_names(std::string_view names) {
  TerminfoImage image;
  image.names = std::string(names);
  image.numbers = {1};
  return build_terminfo(image);
}

// Offset of the first string offset in valid(): header, names, 3 flags, pad, 2 numbers.
constexpr std::size_t kValidStringsAt = testing::kHeaderSize + 29 + 3 + 0 + 4;

// Each case leaves one problem to be found first. Limits are hit from just outside: 45, 40 and 415
// are one over the standard lists, and string offset 6 is the first one past the 6-byte table. The
// four bytes "\x1b[0m" give BadMagic although the header is incomplete, so the magic is judged as
// soon as its two bytes are there.
const BrokenCase kBroken[] = {
    {"empty_file", [] { return std::string(); }, TerminfoError::Truncated},
    {"one_byte", [] { return std::string("\x1a"); }, TerminfoError::Truncated},
    {"header_cut", [] { return valid().substr(0, 11); }, TerminfoError::Truncated},
    {"bad_magic", [] { return with_i16(valid(), 0, 0x1234); }, TerminfoError::BadMagic},
    {"bad_magic_in_a_short_file", [] { return std::string("\x1b[0m"); }, TerminfoError::BadMagic},
    {"byte_swapped_magic", [] { return with_i16(valid(), 0, 0x1a01); }, TerminfoError::BadMagic},
    {"screen_dump_magic_0433", [] { return with_i16(valid(), 0, 0433); }, TerminfoError::BadMagic},
    {"string_table_cut",
     [] {
       // Removes the NUL that ends the last string, leaving the file one byte shorter than its
       // header promises.
       auto b = valid();
       b.pop_back();
       return b;
     },
     TerminfoError::Truncated},
    {"numbers_cut", [] { return valid().substr(0, kValidStringsAt - 1); },
     TerminfoError::Truncated},
    {"table_size_beyond_the_file", [] { return with_i16(valid(), testing::kTableSizeAt, 200); },
     TerminfoError::Truncated},
    {"negative_names_size", [] { return with_i16(valid(), testing::kNamesSizeAt, -2); },
     TerminfoError::NegativeLength},
    {"negative_boolean_count", [] { return with_i16(valid(), testing::kBooleanCountAt, -3); },
     TerminfoError::NegativeLength},
    {"negative_table_size", [] { return with_i16(valid(), testing::kTableSizeAt, -32768); },
     TerminfoError::NegativeLength},
    {"45_booleans", [] { return with_i16(valid(), testing::kBooleanCountAt, 45); },
     TerminfoError::TooManyBooleans},
    {"40_numbers", [] { return with_i16(valid(), testing::kNumberCountAt, 40); },
     TerminfoError::TooManyNumbers},
    {"415_strings", [] { return with_i16(valid(), testing::kStringCountAt, 415); },
     TerminfoError::TooManyStrings},
    {"names_of_zero_bytes", [] { return with_i16(valid(), testing::kNamesSizeAt, 0); },
     TerminfoError::EmptyNames},
    {"names_of_absent_size", [] { return with_i16(valid(), testing::kNamesSizeAt, -1); },
     TerminfoError::EmptyNames},
    {"names_without_nul",
     [] {
       auto b = valid();
       // Index 28 is the last of the 29 name bytes, their NUL. The sizes still add up, so only the
       // missing terminator can be reported.
       b[testing::kHeaderSize + 28] = 'x';
       return b;
     },
     TerminfoError::UnterminatedNames},
    {"names_not_utf8", [] { return with_names("bad\xff|name"); }, TerminfoError::NamesNotUtf8},
    {"names_with_a_lone_continuation_byte", [] { return with_names("\x80"); },
     TerminfoError::NamesNotUtf8},
    {"string_offset_past_the_table", [] { return with_i16(valid(), kValidStringsAt, 200); },
     TerminfoError::StringOutsideTable},
    {"string_offset_at_the_table_end", [] { return with_i16(valid(), kValidStringsAt, 6); },
     TerminfoError::StringOutsideTable},
    {"last_string_without_nul",
     [] {
       auto b = valid();
       // The file keeps its full length, so this is not a truncation: the last string simply runs
       // to the end of the table without meeting a NUL.
       b.back() = 'x';
       return b;
     },
     TerminfoError::StringOutsideTable},
};

// A broken entry is rejected with its reason.
VELK_CHECK_CASES("term::terminfo_reader::broken_entry", kBroken, [](const BrokenCase& c) {
  const auto parsed = parse_terminfo(c.bytes());
  // Has to come before the std::get calls, which throw if the entry was loaded after all.
  assert_true(std::holds_alternative<TerminfoError>(parsed), "loaded");
  expect_eq(std::get<TerminfoError>(parsed), c.expected, describe(std::get<TerminfoError>(parsed)));
});

// Shows that the unpatched fixture is good, so that a rejection in the broken cases comes from the
// change each one makes.
VELK_CHECK("term::terminfo_reader::the_valid_fixture_loads") {
  const auto caps = loaded(valid());
  expect_eq(caps.strings.at("cbt"), "\x1b[Z");
  expect_eq(caps.strings.at("cr"), "\r");
}

VELK_CHECK("term::terminfo_reader::every_prefix_of_an_entry_is_rejected_as_truncated") {
  const std::string bytes = valid();
  // Stops one short of the full size, which does load. Wherever the cut falls, the missing bytes
  // must be reported before any complaint about content.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    VELK_CONTEXT("prefix of", size, "bytes");
    const auto parsed = parse_terminfo(std::string_view(bytes).substr(0, size));
    assert_true(std::holds_alternative<TerminfoError>(parsed), "loaded");
    expect_eq(std::get<TerminfoError>(parsed), TerminfoError::Truncated);
  }
}

}  // namespace
}  // namespace velk
