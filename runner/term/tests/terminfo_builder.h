#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velk::testing {

// The parts of a compiled terminfo entry, in the order the file stores them; capabilities are
// given by position in the standard lists.
struct TerminfoImage {
  std::uint16_t magic = 0432;
  std::string names = "velk-test|velk test terminal";
  std::vector<std::uint8_t> booleans;
  std::vector<std::int32_t> numbers;                // -1 absent, -2 cancelled
  std::vector<std::optional<std::string>> strings;  // nothing for absent
};

// The compiled bytes; numbers are 16-bit for the legacy magic and 32-bit otherwise.
std::string build_terminfo(const TerminfoImage& image);

// Byte offsets of the header fields, for corrupting a built entry.
inline constexpr std::size_t kNamesSizeAt = 2;
inline constexpr std::size_t kBooleanCountAt = 4;
inline constexpr std::size_t kNumberCountAt = 6;
inline constexpr std::size_t kStringCountAt = 8;
inline constexpr std::size_t kTableSizeAt = 10;
inline constexpr std::size_t kHeaderSize = 12;

void put_i16(std::string& bytes, std::size_t at, std::int16_t value);

// A fresh directory removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  // Writes `bytes` to `relative`, creating the directories on the way.
  void write(const std::string& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

}  // namespace velk::testing
