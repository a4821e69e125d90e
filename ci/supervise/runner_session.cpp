#include "ci/supervise/runner_session.h"

#include <algorithm>
#include <map>
#include <thread>

namespace velk::ci {
namespace {

struct Running {
  Clock::time_point started;
  unsigned slot = 0;
};

class EventReader {
 public:
  EventReader(const SessionSettings& settings, SessionListener& listener, SessionEnd& end)
      : settings_(settings), listener_(listener), end_(end) {}

  // Handles every complete line of `buffer` and keeps the incomplete rest.
  void feed(std::string& buffer) {
    std::size_t start = 0;
    while (true) {
      const std::size_t newline = buffer.find('\n', start);
      if (newline == std::string::npos) break;
      line(std::string_view(buffer).substr(start, newline - start), true);
      start = newline + 1;
    }
    buffer.erase(0, start);
  }

  // Whatever is left when the output closes is a check's output that did not end its line.
  void close(const std::string& rest) {
    if (!rest.empty()) line(rest, false);
  }

  bool suite_finished() const { return suite_finished_; }

  // The running check whose deadline comes first, if any.
  std::optional<std::pair<std::string, Clock::time_point>> next_deadline() const {
    if (!settings_.timeout) return std::nullopt;
    std::optional<std::pair<std::string, Clock::time_point>> first;
    for (const auto& [name, running] : running_) {
      const Clock::time_point deadline = running.started + *settings_.timeout;
      if (!first || deadline < first->second) first.emplace(name, deadline);
    }
    return first;
  }

  std::vector<std::string> running_names(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& [name, running] : running_) {
      if (name != except) names.push_back(name);
    }
    return names;
  }

 private:
  void line(std::string_view text, bool ended) {
    const std::optional<RunnerEvent> event = parse_runner_event(text);
    if (!event) {
      // A check's own bytes: after a crash, the crashing check's captured output. They are all
      // kept, since the runner's controlling thread may report other checks after the crashing
      // thread wrote them and before the process ends.
      end_.raw_output.append(text);
      if (ended) end_.raw_output += '\n';
      return;
    }
    const Clock::time_point now = Clock::now();
    if (const auto* started = std::get_if<CheckStarted>(&*event)) {
      running_[started->name] = {now, free_slot()};
      listener_.check_started(started->name, now, running_[started->name].slot);
    } else if (const auto* finished = std::get_if<CheckFinished>(&*event)) {
      running_.erase(finished->name);
      ++end_.results;
      listener_.check_finished(*finished, now);
    } else if (std::holds_alternative<SuiteFinished>(*event)) {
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
};

}  // namespace

SessionEnd run_session(const SessionSettings& settings, std::span<const std::string> names,
                       SessionListener& listener) {
  SessionEnd end;
  std::vector<std::string> argv = settings.command;
  argv.emplace_back("--exact");
  argv.insert(argv.end(), names.begin(), names.end());
  std::optional<ChildProcess> child = ChildProcess::start(argv, settings.env, end.start_error);
  if (!child) {
    end.kind = SessionEnd::Kind::CouldNotStart;
    end.ended = Clock::now();
    return end;
  }
  argv = {};

  EventReader reader(settings, listener, end);
  std::string out;
  bool open = true;
  while (open) {
    const auto deadline = reader.next_deadline();
    open = child->read_some(out, end.stderr_text,
                            deadline ? std::optional(deadline->second) : std::nullopt);
    reader.feed(out);
    // The runner writes a line per event; waking for each would cost more than the checks
    // themselves on a busy machine. A pause after each read lets lines gather in the pipe (far
    // from filling it), and a millisecond is nothing against any timeout.
    if (open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (deadline && Clock::now() >= deadline->second) {
      // Still running at its deadline: events that came in the same read were handled above,
      // so a check that finished just in time is not blamed.
      const auto again = reader.next_deadline();
      if (again && Clock::now() >= again->second) {
        if (settings.before_kill) end.hung = settings.before_kill();
        child->kill();
        end.exit = child->wait();
        end.kind = SessionEnd::Kind::TimedOut;
        end.timed_out = again->first;
        end.ended = Clock::now();
        end.running = reader.running_names(again->first);
        end.raw_output.clear();
        return end;
      }
    }
  }
  reader.close(out);
  end.exit = child->wait();
  end.ended = Clock::now();
  end.running = reader.running_names("");
  const bool normal_status = end.exit.exited_with(0) || end.exit.exited_with(101);
  end.kind = reader.suite_finished() && normal_status ? SessionEnd::Kind::Finished
                                                      : SessionEnd::Kind::Died;
  return end;
}

}  // namespace velk::ci
