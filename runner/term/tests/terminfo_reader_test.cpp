#include "runner/term/terminfo_reader.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

#include "runner/term/capability_names.h"
#include "runner/term/tests/terminfo_builder.h"

namespace velk {
namespace {

using testing::build_terminfo;
using testing::put_i16;
using testing::TerminfoImage;

TerminalCapabilities loaded(std::string_view bytes) {
  auto parsed = parse_terminfo(bytes);
  if (auto* error = std::get_if<TerminfoError>(&parsed)) {
    ADD_FAILURE() << "not loaded: " << describe(*error);
    return {};
  }
  return std::get<TerminalCapabilities>(parsed);
}

std::string from_hex(std::string_view hex) {
  std::string bytes;
  for (std::size_t k = 0; k + 1 < hex.size(); k += 3) {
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

TEST(TerminfoReader, ReadsTheManualPageExampleEntry) {
  const std::string bytes = adm3a_bytes();
  ASSERT_EQ(bytes.size(), 0x159u);
  TerminalCapabilities expected;
  expected.names = {"adm3a", "lsi adm3a"};
  expected.booleans = {"am"};
  expected.numbers = {{"cols", 80}, {"lines", 24}};
  expected.strings = {{"bel", "\x07"},       {"cr", "\r"},
                      {"clear", "\x1a$<1>"}, {"cup", "\x1b=%p1%{32}%+%c%p2%{32}%+%c"},
                      {"cud1", "\n"},        {"home", "\x1e"},
                      {"cub1", "\b"},        {"cuf1", "\f"},
                      {"cuu1", "\x0b"},      {"ind", "\n"}};
  EXPECT_EQ(loaded(bytes), expected);
}

TEST(TerminfoReader, LegacyAndExtendedNumberLayouts) {
  for (const std::uint16_t magic : {0432, 01036}) {
    TerminfoImage image;
    image.magic = magic;
    image.booleans = {1, 0, 0xFE, 1};  // bw, am absent, xsb cancelled, xhp
    image.numbers = {80, -1, 24, -2, magic == 0432 ? 32767 : 0x1000000};
    image.strings = {std::nullopt, std::string("\x07"), std::string(), std::string("\x1b[%i")};
    TerminalCapabilities expected;
    expected.names = {"velk-test", "velk test terminal"};
    expected.booleans = {"bw", "xhp"};
    expected.numbers = {{"cols", 80}, {"lines", 24}, {"xmc", magic == 0432 ? 32767u : 0x1000000u}};
    expected.strings = {{"bel", "\x07"}, {"cr", ""}, {"csr", "\x1b[%i"}};
    EXPECT_EQ(loaded(build_terminfo(image)), expected) << "magic " << magic;
  }
}

TEST(TerminfoReader, AlignsNumbersOnEvenOffsetsAfterOddOrEvenSections) {
  for (const std::string& names : {std::string("ab"), std::string("abc")}) {
    for (std::size_t flags = 0; flags < 3; ++flags) {
      TerminfoImage image;
      image.names = names;
      image.booleans.assign(flags, 1);
      image.numbers = {7};
      image.strings = {std::string("x")};
      const auto caps = loaded(build_terminfo(image));
      EXPECT_EQ(caps.numbers.at("cols"), 7u) << names << " " << flags;
      EXPECT_EQ(caps.strings.at("cbt"), "x") << names << " " << flags;
    }
  }
}

TEST(TerminfoReader, IgnoresWhatFollowsTheStandardSection) {
  TerminfoImage image;
  image.numbers = {8};
  const std::string bytes = build_terminfo(image);
  EXPECT_EQ(loaded(bytes + std::string("\x01\x00\x02\x00\xff\xff garbage", 14)), loaded(bytes));
}

TEST(TerminfoReader, AcceptsFullStandardListsAndAbsentMarkerLengths) {
  TerminfoImage image;
  image.booleans.assign(standard_boolean_names().size(), 1);
  image.numbers.assign(standard_number_names().size(), 3);
  image.strings.assign(standard_string_names().size(), std::string("s"));
  const auto caps = loaded(build_terminfo(image));
  EXPECT_EQ(caps.booleans.size(), 44u);
  EXPECT_EQ(caps.numbers.size(), 39u);
  EXPECT_EQ(caps.strings.size(), 414u);
  EXPECT_TRUE(caps.booleans.contains("OTxr"));
  EXPECT_EQ(caps.strings.at("box1"), "s");

  // -1 in a count reads as an empty section.
  TerminfoImage empty;
  std::string bytes = build_terminfo(empty);
  for (const std::size_t at : {testing::kBooleanCountAt, testing::kNumberCountAt,
                               testing::kStringCountAt, testing::kTableSizeAt}) {
    put_i16(bytes, at, -1);
  }
  EXPECT_EQ(loaded(bytes).names, (std::vector<std::string>{"velk-test", "velk test terminal"}));
}

struct BrokenCase {
  const char* what;
  std::function<std::string()> bytes;
  TerminfoError expected;
};

// Names the case in test listings (the default would print its bytes).
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

std::string valid() {
  TerminfoImage image;
  image.booleans = {1, 1, 0};
  image.numbers = {80, 24};
  image.strings = {std::string("\x1b[Z"), std::nullopt, std::string("\r")};
  return build_terminfo(image);
}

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

const BrokenCase kBroken[] = {
    {"empty file", [] { return std::string(); }, TerminfoError::Truncated},
    {"one byte", [] { return std::string("\x1a"); }, TerminfoError::Truncated},
    {"header cut", [] { return valid().substr(0, 11); }, TerminfoError::Truncated},
    {"bad magic", [] { return with_i16(valid(), 0, 0x1234); }, TerminfoError::BadMagic},
    {"bad magic in a short file", [] { return std::string("\x1b[0m"); }, TerminfoError::BadMagic},
    {"byte-swapped magic", [] { return with_i16(valid(), 0, 0x1a01); }, TerminfoError::BadMagic},
    {"screen-dump magic 0433", [] { return with_i16(valid(), 0, 0433); }, TerminfoError::BadMagic},
    {"string table cut",
     [] {
       auto b = valid();
       b.pop_back();
       return b;
     },
     TerminfoError::Truncated},
    {"numbers cut", [] { return valid().substr(0, kValidStringsAt - 1); },
     TerminfoError::Truncated},
    {"table size beyond the file", [] { return with_i16(valid(), testing::kTableSizeAt, 200); },
     TerminfoError::Truncated},
    {"negative names size", [] { return with_i16(valid(), testing::kNamesSizeAt, -2); },
     TerminfoError::NegativeLength},
    {"negative boolean count", [] { return with_i16(valid(), testing::kBooleanCountAt, -3); },
     TerminfoError::NegativeLength},
    {"negative table size", [] { return with_i16(valid(), testing::kTableSizeAt, -32768); },
     TerminfoError::NegativeLength},
    {"45 booleans", [] { return with_i16(valid(), testing::kBooleanCountAt, 45); },
     TerminfoError::TooManyBooleans},
    {"40 numbers", [] { return with_i16(valid(), testing::kNumberCountAt, 40); },
     TerminfoError::TooManyNumbers},
    {"415 strings", [] { return with_i16(valid(), testing::kStringCountAt, 415); },
     TerminfoError::TooManyStrings},
    {"names of zero bytes", [] { return with_i16(valid(), testing::kNamesSizeAt, 0); },
     TerminfoError::EmptyNames},
    {"names of absent size", [] { return with_i16(valid(), testing::kNamesSizeAt, -1); },
     TerminfoError::EmptyNames},
    {"names without NUL",
     [] {
       auto b = valid();
       b[testing::kHeaderSize + 28] = 'x';
       return b;
     },
     TerminfoError::UnterminatedNames},
    {"names not UTF-8", [] { return with_names("bad\xff|name"); }, TerminfoError::NamesNotUtf8},
    {"names with a lone continuation byte", [] { return with_names("\x80"); },
     TerminfoError::NamesNotUtf8},
    {"string offset past the table", [] { return with_i16(valid(), kValidStringsAt, 200); },
     TerminfoError::StringOutsideTable},
    {"string offset at the table end", [] { return with_i16(valid(), kValidStringsAt, 6); },
     TerminfoError::StringOutsideTable},
    {"last string without NUL",
     [] {
       auto b = valid();
       b.back() = 'x';
       return b;
     },
     TerminfoError::StringOutsideTable},
};

class BrokenEntry : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenEntry, IsRejectedWithItsReason) {
  const auto parsed = parse_terminfo(GetParam().bytes());
  ASSERT_TRUE(std::holds_alternative<TerminfoError>(parsed)) << GetParam().what;
  EXPECT_EQ(std::get<TerminfoError>(parsed), GetParam().expected)
      << GetParam().what << ": " << describe(std::get<TerminfoError>(parsed));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenEntry, ::testing::ValuesIn(kBroken));

TEST(TerminfoReader, TheValidFixtureLoads) {
  const auto caps = loaded(valid());
  EXPECT_EQ(caps.strings.at("cbt"), "\x1b[Z");
  EXPECT_EQ(caps.strings.at("cr"), "\r");
}

TEST(TerminfoReader, EveryPrefixOfAnEntryIsRejectedAsTruncated) {
  const std::string bytes = valid();
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const auto parsed = parse_terminfo(std::string_view(bytes).substr(0, size));
    ASSERT_TRUE(std::holds_alternative<TerminfoError>(parsed)) << size;
    EXPECT_EQ(std::get<TerminfoError>(parsed), TerminfoError::Truncated) << size;
  }
}

}  // namespace
}  // namespace velk
