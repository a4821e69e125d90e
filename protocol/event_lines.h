#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velk::ci {

// The runner's standard output carries its event lines and, between them, bytes that checks
// wrote without capture (their child processes, writes straight to descriptor 1, output after a
// crash). Those bytes may end without a line feed, so an event can follow them on the same line;
// they never stand inside an event, and an event runs from its opening `{ "type": ` to the end of
// its line. The event of a line therefore starts at the line's last `{ "type": `: inside an
// event, every quote of a string is escaped.
//
// Splits the output as it arrives, in one pass over each byte, holding back only what may still
// be an event: the current line from its last `{ "type": ` on (or the few bytes that may begin
// one). Everything else goes out as soon as it is seen.
class EventLineSplitter {
 public:
  class Sink {
   public:
    virtual ~Sink() = default;
    // Bytes that are no event, line feeds included, in order.
    virtual void output(std::string_view bytes) = 0;
    // A line that may be an event, from `{ "type": ` to its end (the line feed left out).
    // `ended`: false for the stream's unfinished last line. What does not parse as an event is
    // the sink's to treat as output.
    virtual void event_line(std::string_view line, bool ended) = 0;
    // The same for a long line, handed over whole: its buffer is the sink's to take (a check's
    // output of megabytes is then decoded where it stands, not copied).
    virtual void long_event_line(std::string&& line, bool ended) { event_line(line, ended); }
  };

  void feed(std::string_view data, Sink& sink);
  // The stream has ended: the unfinished line, if any, goes out.
  void finish(Sink& sink);

 private:
  // Scans buffer_ from scanned_ for the line's end, noting event starts; returns the line feed's
  // position or npos.
  std::size_t scan(std::size_t line_start);
  // Hands the buffer's first `length` bytes, a long event line, to the sink whole; the bytes
  // after its line feed stay.
  void hand_over(std::size_t length, Sink& sink);

  std::string buffer_;  // the held-back part of the current line, then bytes not yet scanned
  std::size_t scanned_ = 0;
  std::size_t event_start_ = std::string::npos;  // the line's last event start seen so far
};

}  // namespace velk::ci
