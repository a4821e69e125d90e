#include "ci/supervise/runner_session.h"

#include <algorithm>
#include <map>

#include "ci/supervise/bounded_text.h"
#include "ci/supervise/interruption.h"
#include "ci/supervise/names_file.h"
#include "protocol/event_lines.h"
#include "protocol/exit_status.h"

namespace velk::ci {
namespace {

// A read of at least this much means output is streaming in.
constexpr std::size_t kStreaming = 4096;
// How long velk-ci lets the runner's lines gather after a short read (see the session loop).
constexpr Clock::duration kGathering = std::chrono::milliseconds(10);
// How long the pipes are read once the runner has ended (or velk-ci is interrupted): what the
// runner wrote is there already; a leftover child writing on must not keep velk-ci.
constexpr Clock::duration kDrain = std::chrono::milliseconds(100);

struct Running {
  Clock::time_point started;
  unsigned slot = 0;
};

class EventReader : public EventLineSplitter::Sink {
 public:
  EventReader(const SessionSettings& settings, SessionListener& listener, SessionEnd& end)
      : settings_(settings), listener_(listener), end_(end) {}

  // Bytes of the runner's event channel as they arrive.
  void feed(std::string_view data) { splitter_.feed(data, *this); }
  // The channel has closed: an unfinished last line is half an event.
  void close() { splitter_.finish(*this); }
  // Bytes of its standard output: what checks (with --no-capture) and their child processes
  // wrote there, and a crashing check's output. They are all kept (up to the bounds of
  // BoundedText), since the runner's controlling thread may report other checks after a crashing
  // thread wrote them and before the process ends.
  void output(std::string_view bytes) override { raw_output_.append(bytes); }

  bool suite_finished() const { return suite_finished_; }
  std::string raw_output() const { return raw_output_.text(); }

  // What the session waits for next: the first running check's deadline, else (no check
  // running) the end of the silence the timeout allows since the last event; and the run's
  // deadline, whichever comes first.
  struct Deadline {
    enum class Kind { Check, Silence, Run };
    Kind kind;
    Clock::time_point at;
    std::string check;  // Check: which one
  };
  std::optional<Deadline> next_deadline() const {
    std::optional<Deadline> first;
    const auto consider = [&](Deadline::Kind kind, Clock::time_point at, const std::string& name) {
      if (!first || at < first->at) first = Deadline{kind, at, name};
    };
    if (settings_.timeout) {
      for (const auto& [name, running] : running_) {
        consider(Deadline::Kind::Check, running.started + *settings_.timeout, name);
      }
      if (running_.empty()) consider(Deadline::Kind::Silence, last_event_ + *settings_.timeout, "");
    }
    if (settings_.run_deadline) consider(Deadline::Kind::Run, *settings_.run_deadline, "");
    return first;
  }

  std::size_t failed_results() const { return failed_results_; }

  std::vector<std::string> running_names(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& [name, running] : running_) {
      if (name != except) names.push_back(name);
    }
    return names;
  }

 private:
  void event_line(std::string_view text, bool ended) override {
    std::optional<RunnerEvent> event = parse_runner_event(text);
    if (!event) {
      not_an_event(text, ended);
      return;
    }
    handle(*event);
  }

  // A check's output of megabytes comes in one long line: its text is decoded in the line's own
  // buffer, which the check's record then keeps.
  void long_event_line(std::string&& text, bool ended) override {
    std::optional<RunnerEvent> event = take_runner_event(text);
    if (!event) {
      not_an_event(text, ended);
      return;
    }
    handle(*event);
  }

  // A line of the channel that is no event: the runner writes nothing else there, but what is not
  // understood is kept with the output rather than lost.
  void not_an_event(std::string_view text, bool ended) {
    raw_output_.append(text);
    if (ended) raw_output_.append("\n");
  }

  void handle(RunnerEvent& event) {
    const Clock::time_point now = Clock::now();
    last_event_ = now;
    if (const auto* started = std::get_if<CheckStarted>(&event)) {
      running_[started->name] = {now, free_slot()};
      listener_.check_started(started->name, now, running_[started->name].slot);
    } else if (auto* finished = std::get_if<CheckFinished>(&event)) {
      running_.erase(finished->name);
      ++end_.results;
      if (finished->outcome == CheckOutcome::Failed) ++failed_results_;
      listener_.check_finished(std::move(*finished), now);
    } else if (const auto* late = std::get_if<LateFailure>(&event)) {
      ++failed_results_;
      listener_.check_failed_late(*late);
    } else if (std::holds_alternative<SuiteFinished>(event)) {
      suite_finished_ = true;
    }
  }

  unsigned free_slot() const {
    for (unsigned slot = 0;; ++slot) {
      const bool taken = std::any_of(running_.begin(), running_.end(),
                                     [&](const auto& entry) { return entry.second.slot == slot; });
      if (!taken) return slot;
    }
  }

  const SessionSettings& settings_;
  SessionListener& listener_;
  SessionEnd& end_;
  std::map<std::string, Running> running_;
  bool suite_finished_ = false;
  Clock::time_point last_event_ = Clock::now();
  std::size_t failed_results_ = 0;
  EventLineSplitter splitter_;
  BoundedText raw_output_;
};

// One runner process from its start to its end: its pipes read, its events handed on, its
// deadlines and its state watched.
class SessionLoop {
 public:
  SessionLoop(const SessionSettings& settings, SessionListener& listener, ChildProcess& child,
              SessionEnd& end)
      : settings_(settings),
        listener_(listener),
        child_(child),
        end_(end),
        reader_(settings, listener, end) {}

  // Until the process has ended, or has been killed for what it did or failed to do.
  void run() {
    while (true) {
      const ChildProcess::Status status = child_.status();
      if (status == ChildProcess::Status::Ended) break;
      if (status == ChildProcess::Status::Stopped) return end_stopped();
      listener_.flush_before_wait();
      const auto deadline = reader_.next_deadline();
      const bool open = child_.read_some(events_, out_, err_,
                                         deadline ? std::optional(deadline->at) : std::nullopt,
                                         interruption_fd());
      const bool streaming = take();
      if (const int signal = interrupting_signal(); signal != 0) return end_interrupted(signal);
      if (open && !streaming) pause_for_lines();
      if (end_at_deadline()) return;
    }
    // The process has ended: all it wrote is in the pipes, which a child it left may still hold
    // open and write to. What is there is read, and the leftovers of its group are killed.
    drain();
    const bool finished = reader_.suite_finished();
    end_with(SessionEnd::Kind::Died);
    const bool normal_status =
        end_.exit.exited_with(0) || end_.exit.exited_with(kFailureExitStatus);
    if (finished && normal_status) end_.kind = SessionEnd::Kind::Finished;
  }

 private:
  // Hands on what a read brought; false for a short read (see pause_for_lines).
  bool take() {
    reader_.feed(events_);
    reader_.output(out_);
    stderr_text_.append(err_);
    const bool streaming = events_.size() + out_.size() + err_.size() >= kStreaming;
    events_.clear();
    out_.clear();
    err_.clear();
    return streaming;
  }

  // What the pipes hold already.
  void drain() {
    child_.drain(events_, out_, err_, kDrain, [this] { take(); });
  }

  // Ends the session with the process killed (the whole group) and reaped; the checks running
  // then, but `spared`, are the end's.
  void end_with(SessionEnd::Kind kind, const std::string& spared = "") {
    child_.kill();
    end_.exit = child_.wait();
    end_.kind = kind;
    end_.ended = Clock::now();
    end_.running = reader_.running_names(spared);
    reader_.close();
    end_.raw_output = reader_.raw_output();
    end_.stderr_text = stderr_text_.text();
    end_.failed_results = reader_.failed_results();
  }

  // Before a kill for a hang, the deadline or a signal: what the runner tells of its checks.
  void ask_before_kill() {
    if (settings_.before_kill) end_.hung = settings_.before_kill();
  }

  // A stopped runner would hold its checks for ever (or until one of them is blamed for the
  // timeout): it is killed as soon as a wait notices. It cannot answer for its checks.
  void end_stopped() {
    drain();
    end_.stopped_by = child_.stop_signal();
    end_with(SessionEnd::Kind::Stopped);
  }

  void end_interrupted(int signal) {
    // Events already in the pipe still count: a check whose start is there is running.
    drain();
    end_.signal = signal;
    ask_before_kill();
    end_with(SessionEnd::Kind::Interrupted);
  }

  // The runner writes a line or two per check; waking for each, and taking a processor from the
  // checks each time, would cost more than the checks themselves. A pause after a short read
  // lets lines gather in the pipe (a few dozen kilobytes at most, far from filling it); it ends
  // early when the runner ends or velk-ci is interrupted, and never passes a deadline. A read of
  // a page or more means output is streaming in (a check that prints much, or lines that gathered
  // in the last pause): a pause would only hold the runner up at a full pipe.
  void pause_for_lines() {
    Clock::duration pause = kGathering;
    if (const auto due = reader_.next_deadline()) {
      pause = std::clamp<Clock::duration>(due->at - Clock::now(), Clock::duration::zero(), pause);
    }
    child_.pause(pause, interruption_fd());
  }

  // Ends the session when a deadline has passed; whether it did. Events that came in the same
  // read were handled first, so a check that finished just in time is not blamed, and a check
  // that just started ends a silence.
  bool end_at_deadline() {
    const auto due = reader_.next_deadline();
    if (!due || Clock::now() < due->at) return false;
    // A stop since the last look is the cause, not the check that ran out of time meanwhile.
    if (child_.status() == ChildProcess::Status::Stopped) {
      end_stopped();
      return true;
    }
    switch (due->kind) {
      case EventReader::Deadline::Kind::Check:
        end_.timed_out = due->check;
        ask_before_kill();
        end_with(SessionEnd::Kind::TimedOut, due->check);
        break;
      case EventReader::Deadline::Kind::Silence:
        end_with(SessionEnd::Kind::Stalled);
        break;
      case EventReader::Deadline::Kind::Run:
        ask_before_kill();
        end_with(SessionEnd::Kind::OutOfTime);
        break;
    }
    return true;
  }

  const SessionSettings& settings_;
  SessionListener& listener_;
  ChildProcess& child_;
  SessionEnd& end_;
  EventReader reader_;
  BoundedText stderr_text_;
  std::string events_;
  std::string out_;
  std::string err_;
};

}  // namespace

SessionEnd run_session(const SessionSettings& settings, std::span<const std::string_view> names,
                       SessionListener& listener) {
  SessionEnd end;
  const auto could_not_start = [&] {
    end.kind = SessionEnd::Kind::CouldNotStart;
    end.ended = Clock::now();
    return end;
  };
  std::vector<std::string> env = settings.env;
  SpawnExtras extras;
  extras.event_channel = true;
  std::optional<NamesFile> names_file =
      settings.selects_batch ? std::nullopt : NamesFile::write(names, end.start_error);
  if (!settings.selects_batch) {
    if (!names_file) return could_not_start();
    env.push_back(names_file->environment_entry());
    extras.inherited.push_back(names_file->descriptor());
  }
  std::optional<ChildProcess> child =
      ChildProcess::start(settings.command, env, end.start_error, extras);
  // The runner holds the names now; velk-ci's copy of the file is not kept.
  names_file.reset();
  if (!child) return could_not_start();
  // `end` is returned, not copied: it lists every check of the batch.
  SessionLoop(settings, listener, *child, end).run();
  return end;
}

}  // namespace velk::ci
