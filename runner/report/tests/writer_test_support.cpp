/*
 * Supplies what the report writer checks feed in: descriptors, results, a small terminal entry and
 * a scripted run. The builder's methods change one descriptor and return the builder, so calls
 * chain in one expression. The script forwards events to a writer and keeps the counters itself,
 * so the order of its calls decides which numbers the writer sees.
 */
#include "runner/report/tests/writer_test_support.h"

#include "runner/run/run_counters_update.h"

namespace velk::testing {

CheckBuilder& CheckBuilder::ignored(std::optional<std::string> message) {
  descriptor_.ignore = true;
  if (message) descriptor_.ignore_message = detail::keep_text(*message);
  return *this;
}

// An empty string stands for "any message", so a check that expects an empty message cannot be
// described this way.
CheckBuilder& CheckBuilder::should_panic(std::string expected_message) {
  descriptor_.should_abort.kind = expected_message.empty()
                                      ? AbortExpectation::Kind::Expected
                                      : AbortExpectation::Kind::ExpectedWithMessage;
  descriptor_.should_abort.message = detail::keep_text(expected_message);
  return *this;
}

CheckBuilder& CheckBuilder::compile_fail() {
  descriptor_.expect_compile_error = true;
  return *this;
}

CheckBuilder& CheckBuilder::compile_only() {
  descriptor_.compile_only = true;
  return *this;
}

CheckBuilder& CheckBuilder::right_filled() {
  descriptor_.name_fill = NameFill::RightFill;
  return *this;
}

CheckBuilder& CheckBuilder::kind(CheckKind kind) {
  descriptor_.kind = kind;
  return *this;
}

CheckResult result(const TestDescriptor& check, TestOutcome outcome, std::string output,
                   std::optional<nanoseconds> exec_time) {
  CheckResult r;
  r.descriptor = check;
  r.outcome = std::move(outcome);
  r.output = std::move(output);
  r.exec_time = exec_time;
  return r;
}

TerminalCapabilities eight_color_capabilities() {
  TerminalCapabilities caps;
  caps.names = {"test-8color"};
  caps.numbers["colors"] = 8;
  // "%p1%d" puts the colour number into the sequence, so colour 1 becomes ESC "[31m".
  caps.strings["setaf"] = "\x1b[3%p1%dm";
  caps.strings["setab"] = "\x1b[4%p1%dm";
  caps.strings["sgr0"] = "\x1b[0m";
  return caps;
}

// Has to match what setaf and sgr0 above expand to, or coloured expectations would fail.
std::string colored(std::string_view word, TermColor color) {
  return "\x1b[3" + std::to_string(static_cast<int>(color)) + "m" + std::string(word) + "\x1b[0m";
}

// Sets the total but clears no other counter, so each run needs its own script.
RunScript& RunScript::start(std::size_t count, std::optional<std::uint64_t> seed) {
  counters_.total = count;
  writer_->run_started(count, seed);
  return *this;
}

RunScript& RunScript::started(const TestDescriptor& check) {
  writer_->check_started(check);
  return *this;
}

// The writer gets the counters as they stood before this result; the result is counted afterwards.
// Swapping the two lines would shift the numbers a writer sees by one.
RunScript& RunScript::finished(const CheckResult& result) {
  writer_->check_finished(result, counters_);
  velk::count_result(counters_, result);
  return *this;
}

RunScript& RunScript::run(const CheckResult& result) {
  return started(result.descriptor).finished(result);
}

// Replaces the number rather than adding to it.
RunScript& RunScript::filtered_out(std::size_t count) {
  counters_.filtered_out = count;
  return *this;
}

bool RunScript::finish(nanoseconds elapsed) {
  counters_.elapsed = elapsed;
  return writer_->run_finished(counters_);
}

}  // namespace velk::testing
