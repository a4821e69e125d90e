/*
 * Turns one line of the runner's JSON stream into a RunnerEvent. The line is parsed into a
 * JsonObject, event_of chooses a reader by the object's type, and suite_event or test_event then
 * chooses the result by its event word. A line that does not parse gives nothing, while an object
 * of no known form gives OtherEvent, so a caller can tell stray output from an event it may skip.
 * Both public functions share this path and differ in how they parse.
 */
#include "protocol/runner_event.h"

#include "protocol/json_event_names.h"
#include "protocol/json_object.h"

namespace velk::ci {
namespace {

// An absent key reads as empty text, so the result does not tell it from a key that holds "".
std::string text_or_empty(const JsonObject& object, std::string_view key) {
  return std::string(object.string(key).value_or(""));
}

// The outcome a check's result event reports; nothing for events that are not results.
std::optional<CheckOutcome> result_outcome(std::string_view event) {
  if (event == json_event::kOk) return CheckOutcome::Passed;
  if (event == json_event::kFailed) return CheckOutcome::Failed;
  if (event == json_event::kIgnored) return CheckOutcome::Ignored;
  return std::nullopt;
}

RunnerEvent suite_event(const JsonObject& object, std::string_view event) {
  if (event == json_event::kStarted) {
    return SuiteStarted{object.count(json_key::kTestCount).value_or(0)};
  }
  if (event == json_event::kOk || event == json_event::kFailed) {
    return SuiteFinished{event == json_event::kOk};
  }
  if (event == json_event::kCompleted) {
    return ListingCompleted{object.count(json_key::kTotal).value_or(0)};
  }
  return OtherEvent{};
}

RunnerEvent test_event(JsonObject& object, std::string_view event) {
  const std::optional<std::string_view> name = object.string(json_key::kName);
  // Without a name the event cannot be tied to a check, so it is dropped to OtherEvent, not given
  // an empty name.
  if (!name) return OtherEvent{};
  if (event == json_event::kStarted) return CheckStarted{std::string(*name)};
  if (event == json_event::kDiscovered) {
    return ListedCheck{std::string(*name), object.flag(json_key::kIgnore).value_or(false),
                       text_or_empty(object, json_key::kIgnoreMessage),
                       text_or_empty(object, json_key::kSourcePath),
                       object.count(json_key::kStartLine).value_or(0)};
  }
  if (event == json_event::kLateFailure) {
    // Braced initialisers run from left to right, so the name and message are copied before
    // take_string changes the object.
    return LateFailure{std::string(*name), text_or_empty(object, json_key::kMessage),
                       object.take_string(json_key::kStdout)};
  }
  if (const std::optional<CheckOutcome> outcome = result_outcome(event)) {
    std::string message = text_or_empty(object, json_key::kMessage);
    // The reason is a fallback: an empty message counts the same as an absent one.
    if (message.empty()) message = text_or_empty(object, json_key::kReason);
    return CheckFinished{std::string(*name), *outcome, object.take_string(json_key::kStdout),
                         std::move(message)};
  }
  return OtherEvent{};
}

RunnerEvent event_of(JsonObject& object) {
  const std::optional<std::string_view> type = object.string(json_key::kType);
  const std::optional<std::string_view> event = object.string(json_key::kEvent);
  // An absent type is an empty optional, which equals none of the names compared here, so the
  // object ends as OtherEvent.
  if (type == json_type::kSuite && event) return suite_event(object, *event);
  if ((type == json_type::kTest || type == json_type::kBenchmark) && event) {
    return test_event(object, *event);
  }
  if (type == json_type::kBench) {
    if (const auto name = object.string(json_key::kName)) {
      return CheckFinished{std::string(*name), CheckOutcome::Measured, "", ""};
    }
  }
  return OtherEvent{};
}

}  // namespace

std::optional<RunnerEvent> parse_runner_event(std::string_view line) {
  std::optional<JsonObject> object = JsonObject::parse(line);
  if (!object) return std::nullopt;
  return event_of(*object);
}

std::optional<RunnerEvent> take_runner_event(std::string& line) {
  std::optional<JsonObject> object = JsonObject::parse_taking(line);
  if (!object) return std::nullopt;
  return event_of(*object);
}

}  // namespace velk::ci
