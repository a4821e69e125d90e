/*
 * Sorts arguments into option occurrences and free arguments in one pass from left to right. The
 * main loop and the step that fetches a value from the following element share one cursor, so a
 * consumed value is not examined again as an option. Repeated options are recorded, not refused;
 * the duplicate check is a separate call on the finished scan.
 */
#include "runner/cli/command_line_scan.h"

#include <string_view>

#include "text/long_option.h"

namespace velk {
namespace {

CommandLineError unrecognized(std::string_view name) {
  return {"Unrecognized option: '" + std::string(name) + "'"};
}

CommandLineError missing_argument(std::string_view name) {
  return {"Argument to option '" + std::string(name) + "' missing"};
}

CommandLineError unexpected_argument(std::string_view name) {
  return {"Option '" + std::string(name) + "' does not take an argument"};
}

// Length and code point of the UTF-8 character at the start of `text`. Arguments arrive as valid
// UTF-8; should a stray byte slip through anyway, it is taken as a character of its own.
std::pair<std::size_t, char32_t> next_character(std::string_view text) {
  // `text` must not be empty.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 1;
  char32_t code = lead;
  if (lead >= 0xF0) {
    length = 4;
    code = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    code = lead & 0x1F;
  }
  // The text ends inside the character, so only the lead byte is taken and the caller continues
  // with the byte after it.
  if (length > text.size()) return {1, lead};
  // Each further byte adds its low six bits: for C3 A9 the lead leaves 3, and 3 * 64 + 41 gives
  // 233, which is U+00E9.
  for (std::size_t i = 1; i < length; ++i) {
    code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  }
  return {length, code};
}

class Scanner {
 public:
  explicit Scanner(std::span<const std::string> options) : options_(options) {}

  std::variant<ScannedCommandLine, CommandLineError> run() {
    while (next_ < options_.size()) {
      const std::string& element = options_[next_++];
      std::optional<CommandLineError> error;
      if (element == "--") {
        // Everything after the first "--" is free, a second "--" included. The loop moves the
        // shared cursor to the end, which also ends the scan.
        for (; next_ < options_.size(); ++next_) scanned_.free.push_back(options_[next_]);
      } else if (element.size() < 2 || element[0] != '-') {
        // The size test makes a lone "-" a free argument.
        scanned_.free.push_back(element);
      } else if (element[1] == '-') {
        error = long_option(std::string_view(element).substr(2));
      } else {
        error = cluster(std::string_view(element).substr(1));
      }
      if (error) return *std::move(error);
    }
    return std::move(scanned_);
  }

 private:
  std::optional<CommandLineError> long_option(std::string_view body) {
    const auto [name, attached] = split_long_option(body);
    // A name of one character is looked up as a short option, so `--q` means the same as `-q`.
    const OptionSpec* spec = name.size() == 1
                                 ? find_short_option(static_cast<unsigned char>(name[0]))
                                 : find_long_option(name);
    if (spec == nullptr) return unrecognized(name);
    if (spec->kind == OptionKind::Flag) {
      if (attached) return unexpected_argument(name);
      record(*spec, {});
      return std::nullopt;
    }
    if (attached) {
      record(*spec, std::string(*attached));
      return std::nullopt;
    }
    return take_next_value(*spec, name);
  }

  // Reads `-qh` as two flags. The first option that takes a value ends the cluster: `-Zword`
  // records "word", `-Z=word` records "=word" with the sign kept, and `-qZ` takes the next
  // element.
  std::optional<CommandLineError> cluster(std::string_view characters) {
    while (!characters.empty()) {
      const auto [length, code] = next_character(characters);
      // Keeps the bytes as typed, so that an error message can quote the character.
      const std::string_view written = characters.substr(0, length);
      characters.remove_prefix(length);
      const OptionSpec* spec = find_short_option(code);
      if (spec == nullptr) return unrecognized(written);
      if (spec->kind == OptionKind::Flag) {
        record(*spec, {});
        continue;
      }
      if (!characters.empty()) {
        record(*spec, std::string(characters));
        return std::nullopt;
      }
      return take_next_value(*spec, written);
    }
    return std::nullopt;
  }

  // The next element is the value whatever it looks like, even "--" or another option.
  std::optional<CommandLineError> take_next_value(const OptionSpec& spec, std::string_view name) {
    if (next_ >= options_.size()) return missing_argument(name);
    record(spec, options_[next_++]);
    return std::nullopt;
  }

  void record(const OptionSpec& spec, std::string value) {
    scanned_.occurrences[static_cast<std::size_t>(spec.id)].push_back(std::move(value));
  }

  std::span<const std::string> options_;
  // Index of the first element not yet consumed.
  std::size_t next_ = 0;
  ScannedCommandLine scanned_;
};

}  // namespace

std::variant<ScannedCommandLine, CommandLineError> scan_command_line(
    std::span<const std::string> options) {
  return Scanner(options).run();
}

std::optional<CommandLineError> find_duplicate_option(const ScannedCommandLine& scanned) {
  for (const OptionSpec& spec : option_table()) {
    // Both spellings are recorded under one id, so `-q --quiet` counts as a duplicate.
    if (spec.kind != OptionKind::Repeatable && scanned.values(spec.id).size() > 1) {
      return CommandLineError{"Option '" + std::string(canonical_name(spec)) +
                              "' given more than once"};
    }
  }
  return std::nullopt;
}

}  // namespace velk
