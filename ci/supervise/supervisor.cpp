#include "ci/supervise/supervisor.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>

#include "ci/protocol/abort_message.h"
#include "ci/protocol/fault_reports.h"
#include "ci/supervise/argument_batches.h"
#include "ci/supervise/blame.h"
#include "ci/supervise/child_process.h"
#include "ci/supervise/hang_channel.h"
#include "ci/supervise/interruption.h"
#include "ci/supervise/runner_session.h"
#include "ci/supervise/runner_verdict.h"
#include "runner/report/float_text.h"

namespace velk::ci {
namespace {

// One repetition: the checks still to run, and the records of those that are done.
class Repetition : public SessionListener {
 public:
  Repetition(const SupervisorSettings& settings, const std::vector<ListedCheck>& checks,
             unsigned number, RunRecords& records, RunObserver& observer)
      : settings_(settings), number_(number), records_(records), observer_(observer) {
    for (std::size_t i = 0; i < checks.size(); ++i) {
      const ListedCheck& check = checks[i];
      listed_.emplace(check.name, Listed{&check, i});
      pending_.push_back(check.name);
    }
  }

  void run() {
    std::vector<std::string> command = settings_.run_command;
    if (settings_.shuffle_seed) {
      command.emplace_back("--shuffle-seed");
      command.push_back(std::to_string(*settings_.shuffle_seed + number_));
    }
    const std::size_t budget = name_budget(command, merged_environment(settings_.env));
    while ((!pending_.empty() || !alone_.empty()) && !stopped()) {
      std::vector<std::string> batch;
      if (!alone_.empty()) {
        batch.push_back(alone_.front());
        alone_.pop_front();
      } else {
        batch.assign(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(
                                                              names_that_fit(pending_, budget)));
      }
      run_batch(command, batch);
      std::erase_if(pending_, [&](const std::string& name) {
        return done_.contains(name) || moved_alone_.contains(name);
      });
      if (settings_.fail_fast && !first_failure_.empty()) stop_fast();
    }
  }

  void check_started(const std::string& name, Clock::time_point at, unsigned slot) override {
    started_[name] = {at, slot};
  }

  void check_finished(CheckFinished&& result, Clock::time_point at) override {
    CheckRecord& record = add(result.name, result.outcome, at);
    record.message = result.message;
    // A failure's event holds no message when the check's abort failed it; its fault report,
    // in the output, does.
    if (record.message.empty() && result.outcome == CheckOutcome::Failed) {
      record.message = abort_message_in_output(result.output, result.name);
      record.message_in_output = !record.message.empty();
    }
    record.output = std::move(result.output);
    observer_.check_finished(record);
  }

  void check_failed_late(const LateFailure& late) override {
    // Not a check of this process: the runner's status still fails the run.
    CheckRecord* record = reported_here(late.name);
    if (record == nullptr) return;
    record->outcome = CheckOutcome::Failed;
    record->message = "a thread it started failed after its result was reported: " + late.message;
    record->message_in_output = false;
    record->output += late.output;
    note_failure(*record);
    observer_.check_finished(*record);
  }

 private:
  struct Start {
    Clock::time_point at;
    unsigned slot = 0;
  };

  // The first check that failed in any way: with fail-fast, nothing starts after it.
  void note_failure(const CheckRecord& record) {
    if (first_failure_.empty() && !counts_as_passing(record.outcome)) first_failure_ = record.name;
  }

  std::string fail_fast_reason() const { return "fail-fast: " + first_failure_ + " did not pass"; }

  // Fail-fast after a failure: the checks that got no turn are recorded as not run, and the run
  // (with its further repetitions) ends.
  void stop_fast() {
    const Clock::time_point now = Clock::now();
    std::vector<std::string> rest(alone_.begin(), alone_.end());
    rest.insert(rest.end(), pending_.begin(), pending_.end());
    alone_.clear();
    pending_.clear();
    for (const std::string& name : rest) {
      if (done_.contains(name)) continue;
      CheckRecord& record = add(name, CheckOutcome::NotRun, now);
      record.message = "not run: " + fail_fast_reason();
      observer_.check_finished(record);
    }
    records_.stopped = fail_fast_reason();
    observer_.run_stopped(records_.stopped);
  }

  void run_batch(const std::vector<std::string>& command, const std::vector<std::string>& batch) {
    process_ = static_cast<unsigned>(records_.processes.size());
    started_.clear();
    const std::size_t first_record = records_.checks.size();
    first_record_ = first_record;
    ProcessRecord process{process_, batch.size(), Clock::now(), {}, ProcessEnd::Finished, ""};
    SessionSettings session{command, settings_.env, settings_.timeout, settings_.run_deadline, {}};
    // Before a kill (a timeout, the run's deadline, a signal to velk-ci), the runner is asked what
    // its running checks printed so far and where each is stuck; the answer is worth a short
    // wait, not a long one.
    std::optional<HangChannel> channel = HangChannel::open();
    if (channel) {
      session.env.push_back(channel->environment_entry());
      session.before_kill = [&channel] { return channel->ask(std::chrono::seconds(2)); };
    }
    const SessionEnd end = run_session(session, batch, *this);
    channel.reset();
    process.ended = end.ended;
    record_end(process, end);
    records_.processes.push_back(process);

    switch (end.kind) {
      case SessionEnd::Kind::Finished: {
        const std::string rest = keep_fault_reports(end.stderr_text, first_record);
        const bool unreported =
            settle_unreported(batch, "the runner finished without reporting it", end.ended, rest);
        // A runner fault shows the runner's whole standard error already.
        const std::string fault = status_fault(end);
        if (!fault.empty()) {
          fail_runner(fault, end);
        } else if (!unreported) {
          records_.runner_stderr += rest;
        }
        break;
      }
      case SessionEnd::Kind::Stalled:
        if (end.results == 0) {
          settle_unreported(batch,
                            "the runner was silent for " + timeout_text() +
                                " before its first check and was killed",
                            end.ended, end.stderr_text);
        } else {
          fail_runner(end_fault(end, unfinished(batch) > 0, timeout_text()), end);
          if (unfinished(batch) > 0) {
            observer_.runner_restarted(
                "the runner was silent for " + timeout_text() + " between checks; it was killed",
                unfinished(batch));
          }
        }
        break;
      case SessionEnd::Kind::OutOfTime:
        stop(end, CheckOutcome::TimedOut, "timed out: " + settings_.run_deadline_reason,
             settings_.run_deadline_reason);
        break;
      case SessionEnd::Kind::Interrupted:
        records_.interrupted_by = end.signal;
        stop(end, CheckOutcome::Interrupted, "interrupted by " + signal_name(end.signal),
             "velk-ci was interrupted by " + signal_name(end.signal));
        break;
      case SessionEnd::Kind::CouldNotStart:
        settle_unreported(batch, "could not start the runner: " + end.start_error, end.ended,
                          end.stderr_text);
        break;
      case SessionEnd::Kind::TimedOut: {
        records_.runner_stderr += keep_fault_reports(end.stderr_text, first_record);
        CheckRecord& record = add(end.timed_out, CheckOutcome::TimedOut, end.ended);
        take_hang_report(end, record);
        record.message = "timed out after " +
                         shortest_seconds(std::chrono::duration_cast<std::chrono::nanoseconds>(
                             *settings_.timeout)) +
                         "s";
        observer_.check_finished(record);
        observer_.runner_restarted(end.timed_out + " timed out; the runner was killed",
                                   unfinished(batch));
        break;
      }
      case SessionEnd::Kind::Died: {
        const Blame blame = assign_blame(end);
        if (blame.culprit) {
          // A thread of a check that had finished may crash the runner later: that check's
          // result is taken back.
          CheckRecord* earlier = reported_here(*blame.culprit);
          CheckRecord& record =
              earlier != nullptr ? *earlier : add(*blame.culprit, CheckOutcome::Crashed, end.ended);
          record.outcome = CheckOutcome::Crashed;
          record.message = blame.message;
          record.message_in_output = false;
          record.output = end.raw_output;
          record.crash_report = end.stderr_text;
          note_failure(record);
          observer_.check_finished(record);
          observer_.runner_restarted(*blame.culprit + " " + blame.message, unfinished(batch));
        } else if (!blame.suspects.empty()) {
          for (const std::string& suspect : blame.suspects) {
            alone_.push_back(suspect);
            moved_alone_.insert(suspect);  // out of the batches; its own run settles it
          }
          observer_.runner_restarted("the runner ended (" + describe(end.exit) + ") while " +
                                         std::to_string(blame.suspects.size()) +
                                         " checks ran; each runs again alone",
                                     unfinished(batch) + blame.suspects.size());
        } else if (end.results == 0) {
          // Nothing ran and nothing to blame: running the same names again would end the same.
          settle_unreported(batch,
                            "the runner ended (" + describe(end.exit) + ") before running it",
                            end.ended, end.stderr_text);
        } else {
          // Every check that ran has its result, and nothing names a culprit: the end itself
          // fails the run.
          fail_runner(end_fault(end, unfinished(batch) > 0, timeout_text()), end);
          if (unfinished(batch) > 0) {
            observer_.runner_restarted("the runner ended (" + describe(end.exit) + ")",
                                       unfinished(batch));
          }
        }
        break;
      }
    }
  }

  // How the process ended, for the reports. A crash and a kill for a timeout or a stall are one
  // kind of end there, told apart by the status or signal the process ended with.
  void record_end(ProcessRecord& process, const SessionEnd& end) const {
    switch (end.kind) {
      case SessionEnd::Kind::Finished:
        process.end = ProcessEnd::Finished;
        return;
      case SessionEnd::Kind::CouldNotStart:
        process.end = ProcessEnd::CouldNotStart;
        process.end_detail = end.start_error;
        return;
      case SessionEnd::Kind::Interrupted:
        process.end = ProcessEnd::Interrupted;
        process.end_detail = signal_name(end.signal);
        return;
      case SessionEnd::Kind::OutOfTime:
        process.end = ProcessEnd::OutOfTime;
        process.end_detail = settings_.run_deadline_reason;
        return;
      case SessionEnd::Kind::Died:
      case SessionEnd::Kind::TimedOut:
      case SessionEnd::Kind::Stalled:
        process.end = ProcessEnd::Ended;
        process.end_detail = describe(end.exit);
        return;
    }
  }

  // Whether the run has stopped; a signal that came between runner processes stops it before
  // another starts.
  bool stopped() {
    if (const int signal = interrupting_signal(); signal != 0 && records_.stopped.empty()) {
      records_.interrupted_by = signal;
      records_.stopped = "velk-ci was interrupted by " + signal_name(signal);
      observer_.run_stopped(records_.stopped);
    }
    return !records_.stopped.empty();
  }

  std::string timeout_text() const {
    if (!settings_.timeout) return "";
    return shortest_seconds(
               std::chrono::duration_cast<std::chrono::nanoseconds>(*settings_.timeout)) +
           "s";
  }

  void fail_runner(const std::string& fault, const SessionEnd& end) {
    if (fault.empty()) return;
    const ProcessRecord& process = records_.processes.back();
    records_.runner_faults.push_back(
        {process.index, process.ended - process.started, fault, end.stderr_text});
    observer_.runner_failed(fault);
  }

  // The run ends here: the checks that were running get `outcome`, the rest no turn.
  void stop(const SessionEnd& end, CheckOutcome outcome, const std::string& message,
            const std::string& reason) {
    for (const std::string& name : end.running) {
      CheckRecord& record = add(name, outcome, end.ended);
      record.message = message;
      record.output = output_so_far(end);
      take_hang_report(end, record);
      observer_.check_finished(record);
    }
    records_.stopped = reason;
    observer_.run_stopped(reason);
  }

  // What is known of the output of the checks running when the run stopped, before the runner
  // answers for them: with one running, what the runner wrote outside its events (its output
  // with --no-capture).
  static std::string output_so_far(const SessionEnd& end) {
    return end.running.size() == 1 ? end.raw_output : std::string();
  }

  // What the runner said of a check it was about to lose: its captured output so far, and where
  // it was stuck.
  static void take_hang_report(const SessionEnd& end, CheckRecord& record) {
    for (const HungCheck& hung : end.hung) {
      if (hung.name != record.name) continue;
      if (!hung.output.empty()) record.output = hung.output;
      record.error_output = hung.stack;
    }
  }

  std::size_t unfinished(const std::vector<std::string>& batch) const {
    std::size_t count = 0;
    for (const std::string& name : batch) {
      count += done_.contains(name) || moved_alone_.contains(name) ? 0 : 1;
    }
    return count;
  }

  // Records the checks of `batch` that got no result as not run, each with the runner's standard
  // error; whether there were any.
  bool settle_unreported(const std::vector<std::string>& batch, const std::string& why,
                         Clock::time_point ended, const std::string& stderr_text) {
    bool any = false;
    for (const std::string& name : batch) {
      if (done_.contains(name)) continue;
      CheckRecord& record = add(name, CheckOutcome::NotRun, ended);
      // The runner's own fail-fast leaves the rest of its batch without a result.
      record.message =
          settings_.fail_fast && first_failure_ != name ? "not run: " + fail_fast_reason() : why;
      record.crash_report = stderr_text;
      observer_.check_finished(record);
      any = true;
    }
    return any;
  }

  // Gives each fault report in a runner's standard error to the check of this session whose
  // thread wrote it (its name is the check's), and a failure without a message the message of
  // its report. Returns the rest of the text.
  std::string keep_fault_reports(std::string_view stderr_text, std::size_t first_record) {
    SplitStandardError split = split_fault_reports(stderr_text);
    std::unordered_map<std::string_view, CheckRecord*> session;
    for (std::size_t i = first_record; i < records_.checks.size(); ++i) {
      session[records_.checks[i].name] = &records_.checks[i];
    }
    for (FaultReport& report : split.reports) {
      const auto found = session.find(report.thread);
      if (found == session.end()) {
        split.rest += report.text;
        continue;
      }
      CheckRecord& record = *found->second;
      record.error_output += report.text;
      if (record.outcome == CheckOutcome::Failed && record.message.empty()) {
        record.message = abort_message_in_output(record.error_output, record.name);
        record.message_in_output = !record.message.empty();
      }
    }
    return std::move(split.rest);
  }

  // The record of `name` that this runner process gave, if any.
  CheckRecord* reported_here(const std::string& name) {
    for (std::size_t i = records_.checks.size(); i > first_record_; --i) {
      if (records_.checks[i - 1].name == name) return &records_.checks[i - 1];
    }
    return nullptr;
  }

  CheckRecord& add(const std::string& name, CheckOutcome outcome, Clock::time_point at) {
    CheckRecord record;
    record.name = name;
    record.outcome = outcome;
    record.finished = at;
    record.started = at;
    if (const auto start = started_.find(name); start != started_.end()) {
      record.started = start->second.at;
      record.slot = start->second.slot;
    }
    if (const auto listed = listed_.find(name); listed != listed_.end()) {
      record.file = listed->second.check->file;
      record.line = listed->second.check->line;
      record.index = listed->second.index;
    }
    record.repetition = number_;
    record.process = process_;
    done_.insert(name);
    records_.checks.push_back(std::move(record));
    note_failure(records_.checks.back());
    return records_.checks.back();
  }

  const SupervisorSettings& settings_;
  unsigned number_;
  RunRecords& records_;
  RunObserver& observer_;
  struct Listed {
    const ListedCheck* check;
    std::size_t index;
  };
  std::unordered_map<std::string, Listed> listed_;
  std::vector<std::string> pending_;
  std::deque<std::string> alone_;
  std::unordered_set<std::string> done_;
  std::unordered_set<std::string> moved_alone_;
  std::unordered_map<std::string, Start> started_;
  unsigned process_ = 0;
  std::size_t first_record_ = 0;  // where the records of the current runner process begin
  std::string first_failure_;     // the first check of this repetition that did not pass
};

}  // namespace

RunRecords supervise(const SupervisorSettings& settings, const std::vector<ListedCheck>& checks,
                     RunObserver& observer) {
  RunRecords records;
  records.suite = settings.suite;
  records.shard = settings.shard;
  records.shuffle_seed = settings.shuffle_seed;
  records.wall_start = std::chrono::system_clock::now();
  records.start = Clock::now();
  records.repetitions = settings.repeat;
  records.checks.reserve(checks.size() * settings.repeat);
  observer.run_started(checks.size(), settings.repeat);
  for (unsigned number = 0; number < settings.repeat && records.stopped.empty(); ++number) {
    Repetition(settings, checks, number, records, observer).run();
  }
  records.end = Clock::now();
  return records;
}

}  // namespace velk::ci
