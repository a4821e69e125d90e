/*
 * Builds the bytes of a compiled terminfo entry and plants files in a temporary directory for
 * tests. build_terminfo lays out the string table first, because the header written before it
 * needs the table's size and the offsets point into it. put_i16 then overwrites two bytes of a
 * finished entry in place.
 */
#include "runner/term/tests/terminfo_builder.h"

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

namespace velk::testing {
namespace {

// Writes the low byte first: 0x0102 with width 2 becomes 02 01. The width must not exceed 4, the
// bytes in value.
void append_le(std::string& bytes, std::uint32_t value, std::size_t width) {
  for (std::size_t k = 0; k < width; ++k) bytes.push_back(static_cast<char>(value >> (8 * k)));
}

}  // namespace

void put_i16(std::string& bytes, std::size_t at, std::int16_t value) {
  bytes[at] = static_cast<char>(static_cast<std::uint16_t>(value) & 0xFF);
  bytes[at + 1] = static_cast<char>(static_cast<std::uint16_t>(value) >> 8);
}

std::string build_terminfo(const TerminfoImage& image) {
  std::string table;
  std::vector<std::int32_t> offsets;
  for (const auto& value : image.strings) {
    if (!value) {
      // An absent string takes no room in the table; its offset is stored as the bytes FF FF.
      offsets.push_back(-1);
      continue;
    }
    offsets.push_back(static_cast<std::int32_t>(table.size()));
    table += *value;
    table.push_back('\0');
  }

  std::string bytes;
  append_le(bytes, image.magic, 2);
  append_le(bytes, static_cast<std::uint32_t>(image.names.size() + 1), 2);
  append_le(bytes, static_cast<std::uint32_t>(image.booleans.size()), 2);
  append_le(bytes, static_cast<std::uint32_t>(image.numbers.size()), 2);
  append_le(bytes, static_cast<std::uint32_t>(image.strings.size()), 2);
  append_le(bytes, static_cast<std::uint32_t>(table.size()), 2);
  bytes += image.names;
  bytes.push_back('\0');
  for (const std::uint8_t flag : image.booleans) bytes.push_back(static_cast<char>(flag));
  // Numbers start at an even offset, so an odd total of header, names and booleans gets one filler
  // byte.
  if (bytes.size() % 2 != 0) bytes.push_back('\0');
  const std::size_t width = image.magic == 0432 ? 2 : 4;
  for (const std::int32_t number : image.numbers) {
    append_le(bytes, static_cast<std::uint32_t>(number), width);
  }
  for (const std::int32_t offset : offsets) append_le(bytes, static_cast<std::uint32_t>(offset), 2);
  return bytes + table;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "velk-term-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& relative, std::string_view bytes) const {
  const auto target = path_ / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + target.string());
}

}  // namespace velk::testing
