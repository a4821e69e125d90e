#include "protocol/event_lines.h"

#include <gtest/gtest.h>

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

TEST(EventLineSplitter, FindsEventsWhereverTheyStartOnALine) {
  const struct {
    std::string stream;
    std::vector<std::string> pieces;
  } cases[] = {
      {kEvent + "\n", {"event:" + kEvent}},
      {"partial" + kEvent + "\n", {"out:partial", "event:" + kEvent}},
      {"a line\n" + kEvent + "\nmore", {"out:a line\n", "event:" + kEvent, "out:more"}},
      // Output that looks like the start of an event, before the real one.
      {R"({ "type": oops)" + kEvent + "\n", {R"(out:{ "type": oops)", "event:" + kEvent}},
      // An escaped event start inside a string is no start.
      {R"({ "type": "test", "event": "ok", "name": "{ \"type\": " })"
       "\n",
       {R"(event:{ "type": "test", "event": "ok", "name": "{ \"type\": " })"}},
      {"no line feed at all", {"out:no line feed at all"}},
      {kEvent, {"event:" + kEvent + "(unended)"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split({c.stream}), c.pieces) << c.stream;
}

TEST(EventLineSplitter, GivesTheSamePiecesHoweverTheStreamIsCut) {
  const std::string stream = "out{ \"ty" + kEvent + "\nx" + kOther + "\n{ \"type\": \n" + kEvent;
  const std::vector<std::string> whole = split({stream});
  EXPECT_EQ(whole, (std::vector<std::string>{
                       "out:out{ \"ty", "event:" + kEvent, "out:x", "event:" + kOther,
                       "event:{ \"type\": ", "event:" + kEvent + "(unended)"}));
  for (std::size_t size = 1; size <= 11; ++size) {
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < stream.size(); at += size)
      chunks.push_back(stream.substr(at, size));
    EXPECT_EQ(split(chunks), whole) << size;
  }
}

// Output with no line feed goes out as it comes, but for the few bytes that may start an event.
TEST(EventLineSplitter, HoldsBackOnlyWhatMayStillBeAnEvent) {
  EventLineSplitter splitter;
  Recorder recorder;
  const std::string chunk(1 << 16, 'x');
  std::size_t given = 0;
  for (int i = 0; i < 64; ++i) {
    splitter.feed(chunk, recorder);
    given += chunk.size();
    ASSERT_EQ(recorder.pieces.size(), 1u);
    EXPECT_GE(recorder.pieces[0].size() - 4, given - (kEventLineStart.size() - 1));
  }
  splitter.feed("{ \"type\": \"test\"", recorder);
  splitter.feed(std::string(1000, 'y'), recorder);
  EXPECT_EQ(recorder.pieces.size(), 1u);
  EXPECT_EQ(recorder.pieces[0].size() - 4, given);
}

// A check's output of megabytes comes in one event line, handed over whole; what follows it in
// the same read is split as usual, and so is an unended long last line.
TEST(EventLineSplitter, HandsOverLongEventLinesWhole) {
  const std::string long_event =
      R"({ "type": "test", "event": "failed", "stdout": ")" + std::string(3 << 20, 'x') + "\" }";
  for (const bool ended : {true, false}) {
    const std::string stream =
        "before" + long_event + (ended ? "\n" + kEvent + "\nafter" : std::string());
    EventLineSplitter splitter;
    Recorder recorder;
    for (std::size_t at = 0; at < stream.size(); at += 65536) {
      splitter.feed(std::string_view(stream).substr(at, 65536), recorder);
    }
    splitter.finish(recorder);
    const std::vector<std::string> expected =
        ended ? std::vector<std::string>{"out:before", "event:" + long_event, "event:" + kEvent,
                                         "out:after"}
              : std::vector<std::string>{"out:before", "event:" + long_event + "(unended)"};
    EXPECT_EQ(recorder.pieces, expected);
    EXPECT_EQ(recorder.long_lines, 1);
  }
}

}  // namespace
}  // namespace velk::ci
