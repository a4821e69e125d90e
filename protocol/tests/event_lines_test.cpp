#include "protocol/event_lines.h"

#include <velk/velk.h>

#include <cstddef>
#include <string>
#include <vector>

#include "protocol/json_event_names.h"

namespace velk::ci {
namespace {

// Records what the splitter hands out: output as "out:BYTES", events as "event:LINE" (with
// "(unended)" for the stream's unfinished last line).
class Recorder : public EventLineSplitter::Sink {
 public:
  void output(std::string_view bytes) override {
    if (!pieces.empty() && pieces.back().starts_with("out:")) {
      pieces.back() += bytes;  // how output is cut into calls does not matter
    } else {
      pieces.push_back("out:" + std::string(bytes));
    }
  }
  void event_line(std::string_view line, bool ended) override {
    pieces.push_back("event:" + std::string(line) + (ended ? "" : "(unended)"));
  }
  void long_event_line(std::string&& line, bool ended) override {
    ++long_lines;
    event_line(line, ended);
  }
  std::vector<std::string> pieces;
  int long_lines = 0;
};

std::vector<std::string> split(const std::vector<std::string>& chunks) {
  EventLineSplitter splitter;
  Recorder recorder;
  for (const std::string& chunk : chunks) splitter.feed(chunk, recorder);
  splitter.finish(recorder);
  return recorder.pieces;
}

const std::string kEvent = R"({ "type": "test", "event": "ok", "name": "a" })";
const std::string kOther = R"({ "type": "test", "event": "started", "name": "b" })";

struct SplitCase {
  const char* name;
  std::string stream;
  std::vector<std::string> pieces;
};

// Events are found wherever they start on a line.
const SplitCase kSplitCases[] = {
    {"event_alone", kEvent + "\n", {"event:" + kEvent}},
    {"after_output_on_its_line", "partial" + kEvent + "\n", {"out:partial", "event:" + kEvent}},
    {"between_lines_of_output",
     "a line\n" + kEvent + "\nmore",
     {"out:a line\n", "event:" + kEvent, "out:more"}},
    // Output that looks like the start of an event, before the real one.
    {"after_the_start_of_no_event",
     R"({ "type": oops)" + kEvent + "\n",
     {R"(out:{ "type": oops)", "event:" + kEvent}},
    // An escaped event start inside a string is no start.
    {"escaped_start_inside_a_string",
     R"({ "type": "test", "event": "ok", "name": "{ \"type\": " })"
     "\n",
     {R"(event:{ "type": "test", "event": "ok", "name": "{ \"type\": " })"}},
    {"no_line_feed_at_all", "no line feed at all", {"out:no line feed at all"}},
    {"unended_event", kEvent, {"event:" + kEvent + "(unended)"}},
    {"empty", "", {}},
};

VELK_CHECK_CASES("ci::protocol::event_lines::finds_events_wherever_they_start_on_a_line",
                 kSplitCases, [](const SplitCase& c) { expect_eq(split({c.stream}), c.pieces); });

VELK_CHECK("ci::protocol::event_lines::same_pieces_however_the_stream_is_cut") {
  const std::string stream = "out{ \"ty" + kEvent + "\nx" + kOther + "\n{ \"type\": \n" + kEvent;
  const std::vector<std::string> whole = split({stream});
  expect_eq(whole,
            std::vector<std::string>{"out:out{ \"ty", "event:" + kEvent, "out:x", "event:" + kOther,
                                     "event:{ \"type\": ", "event:" + kEvent + "(unended)"});
  for (std::size_t size = 1; size <= 11; ++size) {
    VELK_CONTEXT("chunk size", size);
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < stream.size(); at += size)
      chunks.push_back(stream.substr(at, size));
    expect_eq(split(chunks), whole);
  }
}

// Output with no line feed goes out as it comes, but for the few bytes that may start an event.
VELK_CHECK("ci::protocol::event_lines::holds_back_only_what_may_still_be_an_event") {
  EventLineSplitter splitter;
  Recorder recorder;
  const std::string chunk(1 << 16, 'x');
  std::size_t given = 0;
  for (int i = 0; i < 64; ++i) {
    splitter.feed(chunk, recorder);
    given += chunk.size();
    assert_eq(recorder.pieces.size(), 1u);
    expect_ge(recorder.pieces[0].size() - 4, given - (kEventLineStart.size() - 1));
  }
  splitter.feed("{ \"type\": \"test\"", recorder);
  splitter.feed(std::string(1000, 'y'), recorder);
  expect_eq(recorder.pieces.size(), 1u);
  expect_eq(recorder.pieces[0].size() - 4, given);
}

struct LongLineCase {
  const char* name;
  bool ended;
};

const LongLineCase kLongLineCases[] = {{"ended", true}, {"unended", false}};

// A check's output of megabytes comes in one event line, handed over whole; what follows it in
// the same read is split as usual, and so is an unended long last line.
VELK_CHECK_CASES("ci::protocol::event_lines::hands_over_long_event_lines_whole", kLongLineCases,
                 [](const LongLineCase& c) {
                   const std::string long_event =
                       R"({ "type": "test", "event": "failed", "stdout": ")" +
                       std::string(3 << 20, 'x') + "\" }";
                   const std::string stream = "before" + long_event +
                                              (c.ended ? "\n" + kEvent + "\nafter" : std::string());
                   EventLineSplitter splitter;
                   Recorder recorder;
                   for (std::size_t at = 0; at < stream.size(); at += 65536) {
                     splitter.feed(std::string_view(stream).substr(at, 65536), recorder);
                   }
                   splitter.finish(recorder);
                   const std::vector<std::string> expected =
                       c.ended ? std::vector<std::string>{"out:before", "event:" + long_event,
                                                          "event:" + kEvent, "out:after"}
                               : std::vector<std::string>{"out:before",
                                                          "event:" + long_event + "(unended)"};
                   expect_eq(recorder.pieces, expected);
                   expect_eq(recorder.long_lines, 1);
                 });

}  // namespace
}  // namespace velk::ci
