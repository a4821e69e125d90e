#include "ci/supervise/repetition.h"

#include <algorithm>
#include <unordered_map>

#include "ci/supervise/interruption.h"
#include "protocol/abort_message.h"
#include "protocol/fault_reports.h"
#include "text/float_text.h"

namespace velk::ci {

Repetition::Repetition(const SupervisorSettings& settings, const std::vector<ListingEntry>& checks,
                       const NameIndex& index, unsigned number, RunRecords& records,
                       RunObserver& observer, RunnerLauncher& launcher)
    : settings_(settings),
      checks_(checks),
      index_(index),
      number_(number),
      records_(records),
      observer_(observer),
      launcher_(launcher),
      progress_(checks.size()) {
  pending_.reserve(checks.size());
  for (const ListingEntry& check : checks) pending_.push_back(check.name);
}

void Repetition::run() {
  std::vector<std::string> command = settings_.run_command;
  if (settings_.shuffle_seed) {
    command.emplace_back("--shuffle-seed");
    command.push_back(std::to_string(*settings_.shuffle_seed + number_));
  }
  std::vector<std::string> whole_command = command;
  if (settings_.whole_selection) {
    whole_command.insert(whole_command.end(), settings_.whole_selection->begin(),
                         settings_.whole_selection->end());
  }
  while ((!pending_.empty() || !alone_.empty()) && !stopped()) {
    if (!alone_.empty()) {
      const std::string_view alone = alone_.front();
      alone_.pop_front();
      progress_[*listed(alone)].ran_alone = true;
      run_batch(command, Batch(&alone, 1), false);
    } else {
      // Every check still waiting, in one process: the names reach it in a file, which no
      // argument limit bounds.
      const bool whole = settings_.whole_selection && pending_.size() == checks_.size();
      run_batch(whole ? whole_command : command, Batch(pending_), whole);
    }
    if (!settings_.keep_passing_output) forget_passing_output();
    std::erase_if(pending_, [&](std::string_view name) {
      const Progress& check = progress_[*listed(name)];
      return check.done || check.alone;
    });
    if (stopping_fast() && records_.stopped.empty()) {
      end_run(fail_fast_reason(), "not run: " + fail_fast_reason());
    }
  }
}

// --- The events of a session ---

void Repetition::check_started(const std::string& name, Clock::time_point at, unsigned slot) {
  const std::optional<std::size_t> id = listed(name);
  if (!id) {
    runner_fault_in_session("the runner ran " + name + ", which its listing does not hold");
    return;
  }
  progress_[*id].started_at = at;
  progress_[*id].slot = slot;
  progress_[*id].started = true;
}

void Repetition::check_finished(CheckFinished&& result, Clock::time_point at) {
  const std::optional<std::size_t> id = listed(result.name);
  if (!id) {
    runner_fault_in_session("the runner ran " + result.name + ", which its listing does not hold");
    return;
  }
  if (progress_[*id].done) {
    // Each check has one record a repetition; a runner that reports one twice (a check it was
    // not asked for, again) must not make a restart look like progress.
    runner_fault_in_session("the runner reported " + result.name + " again");
    return;
  }
  CheckRecord& record = add(*id, result.outcome, at);
  record.message = result.message;
  // A failure's event holds no message when the check's abort failed it; its fault report, in
  // the output, does.
  if (record.message.empty() && result.outcome == CheckOutcome::Failed) {
    record.message = abort_message_in_output(result.output, result.name);
    record.message_in_output = !record.message.empty();
  }
  record.output = std::move(result.output);
  note_failure(record);
  observer_.check_finished(record);
}

void Repetition::check_failed_late(const LateFailure& late) {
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

void Repetition::flush_before_wait() { observer_.flush_before_wait(); }

// --- One session, and how it ended ---

void Repetition::run_batch(const std::vector<std::string>& command, Batch batch,
                           bool selects_batch) {
  process_ = static_cast<unsigned>(records_.processes.size());
  // Start times are those of the current runner process.
  for (Progress& check : progress_) check.started = false;
  first_record_ = records_.checks.size();
  session_faults_.clear();
  ProcessRecord process{process_, batch.size(), Clock::now(), {}, ProcessEnd::Finished, ""};
  const SessionSettings session{command,           selects_batch,          settings_.env,
                                settings_.timeout, settings_.run_deadline, {}};
  const SessionEnd end = launcher_.run(session, batch, *this);
  process.ended = end.ended;
  record_end(process, end);
  records_.processes.push_back(process);
  for (const std::string& fault : session_faults_) fail_runner(fault, end);

  switch (end.kind) {
    case SessionEnd::Kind::Finished:
      return settle_finished(end, batch);
    case SessionEnd::Kind::Died:
      return settle_died(end, batch);
    case SessionEnd::Kind::Stopped:
      return settle_stopped(end, batch);
    case SessionEnd::Kind::TimedOut:
      return settle_timed_out(end, batch);
    case SessionEnd::Kind::Stalled:
      return settle_stalled(end, batch);
    case SessionEnd::Kind::OutOfTime:
      return settle_out_of_time(end);
    case SessionEnd::Kind::Interrupted:
      return settle_interrupted(end);
    case SessionEnd::Kind::CouldNotStart:
      return settle_could_not_start(end, batch);
  }
}

// --- Ends of the run ---

void Repetition::stop(const SessionEnd& end, CheckOutcome outcome, const std::string& message,
                      const std::string& reason) {
  for (const std::string& name : end.running) {
    const std::optional<std::size_t> id = listed(name);
    if (!id || progress_[*id].done) continue;
    CheckRecord& record = add(*id, outcome, end.ended);
    record.message = message;
    record.output = output_so_far(end);
    take_hang_report(end, record);
    observer_.check_finished(record);
  }
  records_.stopped = reason;
  observer_.run_stopped(reason);
}

void Repetition::end_run(const std::string& reason, const std::string& not_run_message) {
  const Clock::time_point now = Clock::now();
  std::vector<std::string_view> rest(alone_.begin(), alone_.end());
  rest.insert(rest.end(), pending_.begin(), pending_.end());
  alone_.clear();
  pending_.clear();
  for (const std::string_view name : rest) {
    const std::size_t id = *listed(name);
    if (progress_[id].done) continue;
    CheckRecord& record = add(id, CheckOutcome::NotRun, now);
    record.message = not_run_message;
    observer_.check_finished(record);
  }
  records_.stopped = reason;
  observer_.run_stopped(reason);
}

// Whether the run has stopped; a signal that came between runner processes stops it before
// another starts.
bool Repetition::stopped() {
  if (const int signal = interrupting_signal(); signal != 0 && records_.stopped.empty()) {
    records_.interrupted_by = signal;
    records_.stopped = "velk-ci was interrupted by " + signal_name(signal);
    observer_.run_stopped(records_.stopped);
  }
  return !records_.stopped.empty();
}

// --- Records ---

// How the process ended, for the reports. A crash and a kill for a timeout, a stall or a stop
// are one kind of end there, told apart by the status or signal the process ended with.
void Repetition::record_end(ProcessRecord& process, const SessionEnd& end) const {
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
      process.end_detail = "stopped by signal " + signal_name(end.stopped_by);
      return;
    case SessionEnd::Kind::Died:
    case SessionEnd::Kind::TimedOut:
    case SessionEnd::Kind::Stalled:
      process.end = ProcessEnd::Ended;
      process.end_detail = describe(end.exit);
      return;
  }
}

void Repetition::fail_runner(const std::string& fault, const SessionEnd& end) {
  if (fault.empty()) return;
  const ProcessRecord& process = records_.processes.back();
  records_.runner_faults.push_back(
      {process.index, process.ended - process.started, fault, end.stderr_text});
  observer_.runner_failed(fault);
}

void Repetition::runner_fault_in_session(std::string fault) {
  if (std::find(session_faults_.begin(), session_faults_.end(), fault) == session_faults_.end()) {
    session_faults_.push_back(std::move(fault));
  }
}

// Records the checks of `batch` that got no result as not run, each with the runner's standard
// error; whether there were any.
bool Repetition::settle_unreported(Batch batch, const std::string& why, Clock::time_point ended,
                                   const std::string& stderr_text) {
  bool any = false;
  for (const std::string_view name : batch) {
    const std::size_t id = *listed(name);
    if (progress_[id].done || progress_[id].alone) continue;
    CheckRecord& record = add(id, CheckOutcome::NotRun, ended);
    // The runner's own fail-fast leaves the rest of its batch without a result.
    record.message =
        settings_.fail_fast && first_failure_ != name ? "not run: " + fail_fast_reason() : why;
    record.crash_report = stderr_text;
    observer_.check_finished(record);
    any = true;
  }
  return any;
}

// Gives each fault report in a runner's standard error to the check of this session whose thread
// wrote it (its name is the check's), and a failure without a message the message of its report.
// Returns the rest of the text.
std::string Repetition::keep_fault_reports(std::string_view stderr_text) {
  SplitStandardError split = split_fault_reports(stderr_text);
  // Most runs have no fault report: no map of the session's checks is built for them.
  if (split.reports.empty()) return std::move(split.rest);
  std::unordered_map<std::string_view, CheckRecord*> session;
  for (std::size_t i = first_record_; i < records_.checks.size(); ++i) {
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

std::size_t Repetition::unfinished(Batch batch) const {
  std::size_t count = 0;
  for (const std::string_view name : batch) {
    const Progress& check = progress_[*listed(name)];
    count += check.done || check.alone ? 0 : 1;
  }
  return count;
}

CheckRecord& Repetition::add(std::size_t id, CheckOutcome outcome, Clock::time_point at) {
  Progress& check = progress_[id];
  CheckRecord record;
  record.name = checks_[id].name;
  record.outcome = outcome;
  record.finished = at;
  record.started = at;
  if (check.started) {
    record.started = check.started_at;
    record.slot = check.slot;
  }
  record.file = checks_[id].file;
  record.line = checks_[id].line;
  record.index = id;
  record.repetition = number_;
  record.process = process_;
  check.done = true;
  records_.checks.push_back(std::move(record));
  note_failure(records_.checks.back());
  return records_.checks.back();
}

// The record of `name` that this runner process gave, if any.
CheckRecord* Repetition::reported_here(std::string_view name) {
  for (std::size_t i = records_.checks.size(); i > first_record_; --i) {
    if (records_.checks[i - 1].name == name) return &records_.checks[i - 1];
  }
  return nullptr;
}

// The first check that failed in any way: with fail-fast, nothing starts after it.
void Repetition::note_failure(const CheckRecord& record) {
  if (first_failure_.empty() && !counts_as_passing(record.outcome)) first_failure_ = record.name;
}

std::string Repetition::fail_fast_reason() const {
  return "fail-fast: " + first_failure_ + " did not pass";
}

// Once its runner process has ended, a passing check's output is final (a late failure comes
// from that process, and adds to it); no report that is written needs it then.
void Repetition::forget_passing_output() {
  for (std::size_t i = first_record_; i < records_.checks.size(); ++i) {
    CheckRecord& record = records_.checks[i];
    if (counts_as_passing(record.outcome)) record.output = std::string();
  }
}

std::string Repetition::timeout_text() const {
  if (!settings_.timeout) return "";
  return shortest_seconds(
             std::chrono::duration_cast<std::chrono::nanoseconds>(*settings_.timeout)) +
         "s";
}

// What is known of the output of the checks running when their process was stopped, before the
// runner answers for them: with one running, what the runner wrote outside its events (its output
// with --no-capture, or what it printed before the runner abandoned it).
std::string Repetition::output_so_far(const SessionEnd& end) {
  return end.running.size() == 1 ? end.raw_output : std::string();
}

// What the runner said of a check it was about to lose: its captured output so far, and where it
// was stuck.
void Repetition::take_hang_report(const SessionEnd& end, CheckRecord& record) const {
  for (const HungCheck& hung : end.hung) {
    if (hung.name != record.name) continue;
    if (!hung.output.empty()) record.output = hung.output;
    record.error_output = hung.stack;
  }
}

}  // namespace velk::ci
