/*
 * Turns one line of runner output into a typed event. parse_runner_event parses the JSON, then
 * picks suite_event or test_event by the type, and they pick the result by the event name. A line
 * that is not a JSON object gives nullopt, while an object of an unknown kind gives OtherEvent, so
 * callers can tell stray text from an event they may ignore. Missing optional fields become empty
 * text, false or 0.
 */
#include "ci/protocol/runner_event.h"

#include "ci/protocol/json_object.h"

namespace velk::ci {
namespace {

std::string text_or_empty(const JsonObject& object, std::string_view key) {
  return std::string(object.string(key).value_or(""));
}

// The outcome a check's result event reports; nothing for events that are not results.
std::optional<CheckOutcome> result_outcome(std::string_view event) {
  if (event == "ok") return CheckOutcome::Passed;
  if (event == "failed") return CheckOutcome::Failed;
  if (event == "ignored") return CheckOutcome::Ignored;
  return std::nullopt;
}

std::optional<RunnerEvent> suite_event(const JsonObject& object, std::string_view event) {
  if (event == "started") return SuiteStarted{object.count("test_count").value_or(0)};
  // For a suite these words end the whole run of checks; result_outcome reads the same words as
  // the result of one check.
  if (event == "ok" || event == "failed") return SuiteFinished{event == "ok"};
  if (event == "completed") return ListingCompleted{object.count("total").value_or(0)};
  return OtherEvent{};
}

std::optional<RunnerEvent> test_event(const JsonObject& object, std::string_view event) {
  const std::optional<std::string_view> name = object.string("name");
  // Without a name the event cannot be tied to a check, so it is passed on as one of no interest.
  if (!name) return OtherEvent{};
  if (event == "started") return CheckStarted{std::string(*name)};
  if (event == "discovered") {
    return ListedCheck{std::string(*name), object.flag("ignore").value_or(false),
                       text_or_empty(object, "ignore_message"),
                       text_or_empty(object, "source_path"),
                       object.count("start_line").value_or(0)};
  }
  if (event == "late_failure") {
    return LateFailure{std::string(*name), text_or_empty(object, "message"),
                       text_or_empty(object, "stdout")};
  }
  if (const std::optional<CheckOutcome> outcome = result_outcome(event)) {
    std::string message = text_or_empty(object, "message");
    // An event may explain itself under either key; reason is used only when message is missing or
    // empty.
    if (message.empty()) message = text_or_empty(object, "reason");
    return CheckFinished{std::string(*name), *outcome, text_or_empty(object, "stdout"),
                         std::move(message)};
  }
  return OtherEvent{};
}

}  // namespace

std::optional<RunnerEvent> parse_runner_event(std::string_view line) {
  const std::optional<JsonObject> object = JsonObject::parse(line);
  if (!object) return std::nullopt;
  const std::optional<std::string_view> type = object->string("type");
  const std::optional<std::string_view> event = object->string("event");
  // An absent type compares unequal to every literal and needs no test of its own, but event is
  // dereferenced and does.
  if (type == "suite" && event) return suite_event(*object, *event);
  if ((type == "test" || type == "benchmark") && event) return test_event(*object, *event);
  if (type == "bench") {
    if (const auto name = object->string("name")) {
      return CheckFinished{std::string(*name), CheckOutcome::Measured, "", ""};
    }
  }
  return OtherEvent{};
}

}  // namespace velk::ci
