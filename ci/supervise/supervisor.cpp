#include "ci/supervise/supervisor.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <span>
#include <unordered_map>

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

// Finds a check of the shard's listing by its name: the positions sorted by name, searched by
// halves. Of checks listed under one name, the first is found. It takes a few bytes per check,
// where a hash map keyed by copies of the names took a hundred.
class NameIndex {
 public:
  explicit NameIndex(const std::vector<ListingEntry>& checks)
      : checks_(checks), by_name_(checks.size()) {
    std::iota(by_name_.begin(), by_name_.end(), std::size_t{0});
    std::stable_sort(by_name_.begin(), by_name_.end(), [&](std::size_t a, std::size_t b) {
      return checks_[a].name < checks_[b].name;
    });
  }

  std::optional<std::size_t> find(std::string_view name) const {
    const auto at = std::lower_bound(
        by_name_.begin(), by_name_.end(), name,
        [&](std::size_t i, std::string_view wanted) { return checks_[i].name < wanted; });
    if (at == by_name_.end() || checks_[*at].name != name) return std::nullopt;
    return *at;
  }

 private:
  const std::vector<ListingEntry>& checks_;
  std::vector<std::size_t> by_name_;
};

// One repetition: the checks still to run, and the records of those that are done.
class Repetition : public SessionListener {
 public:
  Repetition(const SupervisorSettings& settings, const std::vector<ListingEntry>& checks,
             const NameIndex& index, unsigned number, RunRecords& records, RunObserver& observer)
      : settings_(settings),
        checks_(checks),
        index_(index),
        number_(number),
        records_(records),
        observer_(observer),
        progress_(checks.size()) {
    pending_.reserve(checks.size());
    for (const ListingEntry& check : checks) pending_.push_back(stable_name(check.name));
  }

  void run() {
    std::vector<std::string> command = settings_.run_command;
    if (settings_.shuffle_seed) {
      command.emplace_back("--shuffle-seed");
      command.push_back(std::to_string(*settings_.shuffle_seed + number_));
    }
    const std::size_t budget = name_budget(command, merged_environment(settings_.env));
    std::vector<std::string> whole_command = command;
    if (settings_.whole_selection) {
      whole_command.insert(whole_command.end(), settings_.whole_selection->begin(),
                           settings_.whole_selection->end());
    }
    while ((!pending_.empty() || !alone_.empty()) && !stopped()) {
      if (!alone_.empty()) {
        const std::string_view alone = alone_.front();
        alone_.pop_front();
        run_batch(command, Batch(&alone, 1));
      } else if (settings_.whole_selection && pending_.size() == checks_.size()) {
        run_batch(whole_command, Batch(pending_), /*selects_batch=*/true);
      } else {
        // The batch is the front of the pending names, which change only after it ran.
        run_batch(command, Batch(pending_).first(names_that_fit(pending_, budget)));
      }
      if (!settings_.keep_passing_output) forget_passing_output();
      std::erase_if(pending_, [&](std::string_view name) {
        const Progress& check = progress(name);
        return check.done || check.alone;
      });
      if (settings_.fail_fast && !first_failure_.empty()) stop_fast();
    }
  }

  void check_started(const std::string& name, Clock::time_point at, unsigned slot) override {
    const std::size_t id = id_of(name);
    progress_[id].started_at = at;
    progress_[id].slot = slot;
    progress_[id].started = true;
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

  void caught_up() override { observer_.caught_up(); }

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
  // The names a runner process is given.
  using Batch = std::span<const std::string_view>;

  // What this repetition knows of one check.
  struct Progress {
    Clock::time_point started_at;  // when and in which slot it started, if `started`
    unsigned slot = 0;
    bool started = false;  // in the current runner process
    bool done = false;     // it has its record
    bool alone = false;    // out of the batches: a run of its own settles it
  };

  // Every name the repetition meets gets a number: a check's position in the listing, or past
  // the listing's end for a name the runner reported that the listing lacks (kept in
  // RunRecords::names).
  std::size_t id_of(std::string_view name) {
    if (const std::optional<std::size_t> listed = index_.find(name)) return *listed;
    const auto known = std::find(unlisted_.begin(), unlisted_.end(), name);
    if (known != unlisted_.end()) {
      return checks_.size() + static_cast<std::size_t>(known - unlisted_.begin());
    }
    unlisted_.push_back(records_.names.keep(name));
    progress_.emplace_back();
    return checks_.size() + unlisted_.size() - 1;
  }

  std::string_view name_of(std::size_t id) const {
    return id < checks_.size() ? checks_[id].name : unlisted_[id - checks_.size()];
  }

  // `name` as a view that lasts as long as the run's records.
  std::string_view stable_name(std::string_view name) { return name_of(id_of(name)); }

  Progress& progress(std::string_view name) { return progress_[id_of(name)]; }

  // Once its runner process has ended, a passing check's output is final (a late failure comes
  // from that process, and adds to it); no report that is written needs it then.
  void forget_passing_output() {
    for (std::size_t i = first_record_; i < records_.checks.size(); ++i) {
      CheckRecord& record = records_.checks[i];
      if (counts_as_passing(record.outcome)) record.output = std::string();
    }
  }

  // The first check that failed in any way: with fail-fast, nothing starts after it.
  void note_failure(const CheckRecord& record) {
    if (first_failure_.empty() && !counts_as_passing(record.outcome)) first_failure_ = record.name;
  }

  std::string fail_fast_reason() const { return "fail-fast: " + first_failure_ + " did not pass"; }

  // Fail-fast after a failure: the checks that got no turn are recorded as not run, and the run
  // (with its further repetitions) ends.
  void stop_fast() {
    const Clock::time_point now = Clock::now();
    std::vector<std::string_view> rest(alone_.begin(), alone_.end());
    rest.insert(rest.end(), pending_.begin(), pending_.end());
    alone_.clear();
    pending_.clear();
    for (const std::string_view name : rest) {
      if (progress(name).done) continue;
      CheckRecord& record = add(name, CheckOutcome::NotRun, now);
      record.message = "not run: " + fail_fast_reason();
      observer_.check_finished(record);
    }
    records_.stopped = fail_fast_reason();
    observer_.run_stopped(records_.stopped);
  }

  void run_batch(const std::vector<std::string>& command, Batch batch, bool selects_batch = false) {
    process_ = static_cast<unsigned>(records_.processes.size());
    // Start times are those of the current runner process.
    for (Progress& check : progress_) check.started = false;
    const std::size_t first_record = records_.checks.size();
    first_record_ = first_record;
    ProcessRecord process{process_, batch.size(), Clock::now(), {}, ProcessEnd::Finished, ""};
    SessionSettings session{command,           selects_batch,          settings_.env,
                            settings_.timeout, settings_.run_deadline, {}};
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
      case SessionEnd::Kind::Stopped: {
        // Like a death that names no culprit: a lone running check is the one that stopped it.
        const std::string why = "stopped by signal " + signal_name(end.stopped_by) +
                                " (the whole runner stopped; velk-ci killed it)";
        if (end.running.size() == 1) {
          CheckRecord& record = add(end.running.front(), CheckOutcome::Crashed, end.ended);
          record.message = why;
          record.output = end.raw_output;
          record.crash_report = end.stderr_text;
          observer_.check_finished(record);
          observer_.runner_restarted(end.running.front() + " " + why, unfinished(batch));
        } else if (!end.running.empty()) {
          for (const std::string& suspect : end.running) {
            alone_.push_back(stable_name(suspect));
            progress(suspect).alone = true;
          }
          observer_.runner_restarted("the runner was " + why + " while " +
                                         std::to_string(end.running.size()) +
                                         " checks ran; each runs again alone",
                                     unfinished(batch) + end.running.size());
        } else if (end.results == 0) {
          settle_unreported(batch, "the runner was " + why + " before running it", end.ended,
                            end.stderr_text);
        } else {
          fail_runner("the runner was " + why, end);
          if (unfinished(batch) > 0) {
            observer_.runner_restarted("the runner was " + why, unfinished(batch));
          }
        }
        break;
      }
      case SessionEnd::Kind::Died: {
        const Blame blame = assign_blame(
            end, [this](std::string_view name) { return reported_here(name) != nullptr; });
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
            alone_.push_back(stable_name(suspect));
            progress(suspect).alone = true;  // out of the batches; its own run settles it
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
      case SessionEnd::Kind::Stopped:
        process.end = ProcessEnd::Ended;
        process.end_detail = "stopped by signal " + signal_name(end.stopped_by) + ", then killed";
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

  std::size_t unfinished(Batch batch) {
    std::size_t count = 0;
    for (const std::string_view name : batch) {
      const Progress& check = progress(name);
      count += check.done || check.alone ? 0 : 1;
    }
    return count;
  }

  // Records the checks of `batch` that got no result as not run, each with the runner's standard
  // error; whether there were any.
  bool settle_unreported(Batch batch, const std::string& why, Clock::time_point ended,
                         const std::string& stderr_text) {
    bool any = false;
    for (const std::string_view name : batch) {
      if (progress(name).done) continue;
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
    // Most runs have no fault report: no map of the session's checks is built for them.
    if (split.reports.empty()) return std::move(split.rest);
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
  CheckRecord* reported_here(std::string_view name) {
    for (std::size_t i = records_.checks.size(); i > first_record_; --i) {
      if (records_.checks[i - 1].name == name) return &records_.checks[i - 1];
    }
    return nullptr;
  }

  CheckRecord& add(std::string_view name, CheckOutcome outcome, Clock::time_point at) {
    const std::size_t id = id_of(name);
    Progress& check = progress_[id];
    CheckRecord record;
    record.name = name_of(id);
    record.outcome = outcome;
    record.finished = at;
    record.started = at;
    if (check.started) {
      record.started = check.started_at;
      record.slot = check.slot;
    }
    if (id < checks_.size()) {
      record.file = checks_[id].file;
      record.line = checks_[id].line;
      record.index = id;
    }
    record.repetition = number_;
    record.process = process_;
    check.done = true;
    records_.checks.push_back(std::move(record));
    note_failure(records_.checks.back());
    return records_.checks.back();
  }

  const SupervisorSettings& settings_;
  const std::vector<ListingEntry>& checks_;
  const NameIndex& index_;
  unsigned number_;
  RunRecords& records_;
  RunObserver& observer_;
  std::vector<Progress> progress_;          // by id_of
  std::vector<std::string_view> unlisted_;  // the names past the listing, by id less its size
  // Names as views that last (see stable_name).
  std::vector<std::string_view> pending_;
  std::deque<std::string_view> alone_;
  unsigned process_ = 0;
  std::size_t first_record_ = 0;  // where the records of the current runner process begin
  std::string first_failure_;     // the first check of this repetition that did not pass
};

}  // namespace

RunRecords supervise(const SupervisorSettings& settings, const std::vector<ListingEntry>& checks,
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
  const NameIndex index(checks);
  for (unsigned number = 0; number < settings.repeat && records.stopped.empty(); ++number) {
    Repetition(settings, checks, index, number, records, observer).run();
  }
  records.end = Clock::now();
  return records;
}

}  // namespace velk::ci
