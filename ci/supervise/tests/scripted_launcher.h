#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ci/supervise/runner_launcher.h"

namespace velk::ci::testing {

// One step of a scripted runner session: a check starts, or gives its result.
struct Step {
  enum class Kind { Start, Pass, Fail };
  Kind kind;
  std::string name;
  std::string message;  // Fail: the failure message
};

inline Step start(std::string name) { return {Step::Kind::Start, std::move(name), ""}; }
inline Step pass(std::string name) { return {Step::Kind::Pass, std::move(name), ""}; }
inline Step fail(std::string name, std::string message = "failed on purpose") {
  return {Step::Kind::Fail, std::move(name), std::move(message)};
}

// A runner session as a script: its events, then how it ends.
struct Script {
  std::vector<Step> steps;
  SessionEnd::Kind end = SessionEnd::Kind::Finished;
  ExitState exit{false, 0};
  std::string stderr_text;
  int signal = 0;         // Interrupted: velk-ci's signal; Stopped: the stop signal
  std::string timed_out;  // TimedOut: the check that overran
};

// Stands in for runner processes: each session plays the next script and records the names it
// was given. Once the scripts are used up, a session is a well-behaved runner that passes every
// check it is asked for. A policy that restarts without end is cut off after `kMostSessions`.
class ScriptedLauncher final : public RunnerLauncher {
 public:
  static constexpr std::size_t kMostSessions = 50;

  explicit ScriptedLauncher(std::vector<Script> scripts)
      : scripts_(scripts.begin(), scripts.end()) {}

  ListingEnd listing_end;                          // what `list` returns
  std::vector<std::vector<std::string>> sessions;  // the names each session was given

  ListingEnd list(const ListingRequest&) override { return std::move(listing_end); }

  SessionEnd run(const SessionSettings&, std::span<const std::string_view> names,
                 SessionListener& listener) override {
    sessions.emplace_back(names.begin(), names.end());
    SessionEnd end;
    if (sessions.size() > kMostSessions) {
      end.kind = SessionEnd::Kind::CouldNotStart;
      end.start_error = "too many sessions";
      end.ended = Clock::now();
      return end;
    }
    Script script;
    if (scripts_.empty()) {
      for (const std::string_view name : names) {
        script.steps.push_back(start(std::string(name)));
        script.steps.push_back(pass(std::string(name)));
      }
    } else {
      script = std::move(scripts_.front());
      scripts_.pop_front();
    }
    std::vector<std::string> running;
    for (const Step& step : script.steps) {
      const Clock::time_point now = Clock::now();
      if (step.kind == Step::Kind::Start) {
        running.push_back(step.name);
        listener.check_started(step.name, now, 0);
        continue;
      }
      std::erase(running, step.name);
      ++end.results;
      CheckFinished finished{step.name, CheckOutcome::Passed, "", ""};
      if (step.kind == Step::Kind::Fail) {
        finished.outcome = CheckOutcome::Failed;
        finished.message = step.message;
        ++end.failed_results;
      }
      listener.check_finished(std::move(finished), now);
    }
    listener.flush_before_wait();
    end.kind = script.end;
    end.exit = script.exit;
    end.stderr_text = script.stderr_text;
    end.timed_out = script.timed_out;
    if (script.end == SessionEnd::Kind::Interrupted) end.signal = script.signal;
    if (script.end == SessionEnd::Kind::Stopped) end.stopped_by = script.signal;
    if (script.end == SessionEnd::Kind::CouldNotStart)
      end.start_error = "No such file or directory";
    std::erase(running, script.timed_out);
    end.running = std::move(running);
    end.ended = Clock::now();
    return end;
  }

 private:
  std::deque<Script> scripts_;
};

}  // namespace velk::ci::testing
