#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/report/console_output.h"
#include "runner/run/outcome.h"
#include "runner/run/report_writer.h"
#include "runner/term/color_terminal.h"
#include "runner/term/terminal_capabilities.h"
#include "text/output_stream.h"
#include "velk/detail/kept_storage.h"

namespace velk::testing {

using std::chrono::nanoseconds;

// Descriptors in one expression: check("a").ignored("slow"), check("b").should_panic(), ...
class CheckBuilder {
 public:
  explicit CheckBuilder(std::string_view name) { descriptor_.name = detail::keep_text(name); }

  CheckBuilder& ignored(std::optional<std::string> message = std::nullopt);
  CheckBuilder& should_panic(std::string expected_message = {});
  CheckBuilder& compile_fail();
  CheckBuilder& compile_only();
  CheckBuilder& right_filled();
  CheckBuilder& kind(CheckKind kind);

  operator const TestDescriptor&() const { return descriptor_; }
  const TestDescriptor& descriptor() const { return descriptor_; }

 private:
  TestDescriptor descriptor_;
};

inline CheckBuilder check(std::string name) { return CheckBuilder(std::move(name)); }

CheckResult result(const TestDescriptor& check, TestOutcome outcome, std::string output = {},
                   std::optional<nanoseconds> exec_time = std::nullopt);

// Records writes and flushes in order, so that a test sees how text reaches the destination.
class RecordingStream final : public OutputStream {
 public:
  void write(std::string_view bytes) override { events.emplace_back(bytes); }
  void flush() override { events.emplace_back("<flush>"); }

  std::vector<std::string> events;
};

// A console destination that keeps everything in memory, without a terminal.
struct MemoryConsole {
  StringOutputStream stream;
  ConsoleOutput out{stream};

  const std::string& text() const { return stream.text(); }
};

// An 8-colour terminal entry: setaf ESC "[3%p1%dm", setab, sgr0 ESC "[0m".
TerminalCapabilities eight_color_capabilities();

// "{ESC}[3{color}m{word}{ESC}[0m", what the eight-colour terminal writes for a coloured word.
std::string colored(std::string_view word, TermColor color);

// A console destination in memory with the eight-colour terminal open.
struct MemoryColorConsole {
  StringOutputStream stream;
  ColorTerminal terminal{eight_color_capabilities(), stream};
  ConsoleOutput out{stream, &terminal};

  const std::string& text() const { return stream.text(); }
};

// Drives a writer through the calls of a run in the runner's order, keeping the counters.
class RunScript {
 public:
  explicit RunScript(ReportWriter& writer) : writer_(&writer) {}

  RunScript& start(std::size_t count, std::optional<std::uint64_t> seed = std::nullopt);
  RunScript& started(const TestDescriptor& check);
  RunScript& finished(const CheckResult& result);
  // `started` then `finished`, as a single-threaded run reports one check.
  RunScript& run(const CheckResult& result);
  RunScript& filtered_out(std::size_t count);
  // Calls `run_finished` with `elapsed` set and returns the writer's verdict.
  bool finish(nanoseconds elapsed = nanoseconds(0));

  const RunCounters& counters() const { return counters_; }

 private:
  ReportWriter* writer_;
  RunCounters counters_;
};

}  // namespace velk::testing
