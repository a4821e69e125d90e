// velk-ci reads a runner's standard output and standard error, which hold whatever checks print,
// and its answer about hung checks: every reader of that text must take any bytes without
// crashing, and an event line the runner writes must read back as exactly what was written,
// whatever the names and output hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "protocol/abort_message.h"
#include "protocol/crash_notice.h"
#include "protocol/hang_answer.h"
#include "protocol/json_event_names.h"
#include "protocol/json_line.h"
#include "protocol/listing.h"
#include "protocol/runner_event.h"
#include "text/utf8.h"

namespace {

// Splits at the first NUL byte: the part before it, and the rest (all of `text` when none).
std::pair<std::string_view, std::string_view> split(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return {std::string_view(), text};
  return {text.substr(0, nul), text.substr(nul + 1)};
}

void require(bool condition) {
  if (!condition) std::abort();
}

// A failed check's result line as the runner writes it, read back.
void result_line_reads_back(std::string_view name, std::string_view output,
                            std::string_view message) {
  std::string line = velk::JsonLine()
                         .string(velk::json_key::kType, velk::json_type::kTest)
                         .string(velk::json_key::kName, name)
                         .string(velk::json_key::kEvent, velk::json_event::kFailed)
                         .text(velk::json_key::kStdout, output)
                         .string(velk::json_key::kMessage, message)
                         .finish();
  line.pop_back();  // the line feed, which the stream's reader splits off
  const auto event = velk::ci::parse_runner_event(line);
  require(event.has_value());
  const auto* finished = std::get_if<velk::ci::CheckFinished>(&*event);
  require(finished != nullptr);
  require(finished->name == name && finished->outcome == velk::ci::CheckOutcome::Failed);
  require(finished->output == velk::utf8_lossy(output) && finished->message == message);
}

// A listing of one check, read back.
void listing_reads_back(std::string_view name, std::string_view file) {
  std::string listing = velk::JsonLine()
                            .string(velk::json_key::kType, velk::json_type::kTest)
                            .string(velk::json_key::kEvent, velk::json_event::kDiscovered)
                            .string(velk::json_key::kName, name)
                            .flag(velk::json_key::kIgnore, true)
                            .string(velk::json_key::kIgnoreMessage, file)
                            .string(velk::json_key::kSourcePath, file)
                            .count(velk::json_key::kStartLine, 12)
                            .finish();
  listing += velk::JsonLine()
                 .string(velk::json_key::kType, velk::json_type::kSuite)
                 .string(velk::json_key::kEvent, velk::json_event::kCompleted)
                 .count(velk::json_key::kTests, 1)
                 .finish();
  const velk::ci::Listing read = velk::ci::read_listing(listing);
  require(read.completed && read.checks.size() == 1);
  require(read.checks[0] == velk::ci::ListingEntry{name, file, 12});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // Anything at all, as a line of the stream, as a whole listing, as the runner's standard error
  // and as a check's captured output.
  const std::optional<velk::ci::RunnerEvent> event = velk::ci::parse_runner_event(input);
  // A long line is read by decoding it in its own buffer: the same event as the plain reader
  // finds, and a line that is no event left exactly as it was (it is then a check's output).
  std::string taken(input);
  const std::optional<velk::ci::RunnerEvent> event_taken = velk::ci::take_runner_event(taken);
  require(event_taken == event);
  if (!event_taken) require(taken == input);
  static_cast<void>(velk::ci::read_listing(input));
  static_cast<void>(velk::ci::find_crash_notices(input));
  static_cast<void>(velk::ci::find_exit_notice(input));
  static_cast<void>(velk::ci::read_hang_answer(input));
  const auto [name, rest] = split(input);
  static_cast<void>(velk::ci::abort_message_in_output(rest, name));

  const auto [output, message] = split(rest);
  result_line_reads_back(name, output, message);
  listing_reads_back(name, output);
  return 0;
}
