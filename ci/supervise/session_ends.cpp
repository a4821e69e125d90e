// How each way a runner session can end is settled for the checks of its batch: who is blamed,
// what runs again, and when the runner is at fault. The rest of the repetition (its loop, the
// session's events, its records) is in repetition.cpp.
#include <algorithm>

#include "ci/supervise/blame.h"
#include "ci/supervise/repetition.h"
#include "ci/supervise/runner_verdict.h"

namespace velk::ci {

// The runner closed its suite and exited as a runner does. Checks it never reported were not
// run; with fail-fast, a check it had started and abandoned when it stopped is reported as
// stopped, with what it printed.
void Repetition::settle_finished(const SessionEnd& end, Batch batch) {
  const std::string rest = keep_fault_reports(end.stderr_text);
  if (stopping_fast()) {
    for (const std::string& name : end.running) {
      const std::optional<std::size_t> id = listed(name);
      if (!id || progress_[*id].done) continue;
      CheckRecord& record = add(*id, CheckOutcome::Interrupted, end.ended);
      record.message = "stopped: " + fail_fast_reason();
      record.output = output_so_far(end);
      observer_.check_finished(record);
    }
  }
  const bool unreported =
      settle_unreported(batch, "the runner finished without reporting it", end.ended, rest);
  // A runner fault shows the runner's whole standard error already.
  const std::string fault = status_fault(end);
  if (!fault.empty()) {
    fail_runner(fault, end);
  } else if (!unreported) {
    records_.runner_stderr += rest;
  }
}

void Repetition::settle_died(const SessionEnd& end, Batch batch) {
  const Blame verdict =
      assign_blame(end, [this](std::string_view name) { return reported_here(name) != nullptr; });
  if (verdict.culprit) return blame(*verdict.culprit, verdict.message, end, batch);
  if (!verdict.suspects.empty()) {
    std::vector<std::string_view> suspects(verdict.suspects.begin(), verdict.suspects.end());
    return run_again_alone(std::move(suspects), "the runner ended (" + describe(end.exit) + ")",
                           end, batch);
  }
  if (!progressed()) {
    // Nothing ran and nothing to blame: running the same names again would end the same.
    settle_unreported(batch, "the runner ended (" + describe(end.exit) + ") before running it",
                      end.ended, end.stderr_text);
    return;
  }
  // Every check that ran has its result, and nothing names a culprit: the end itself fails the
  // run.
  fail_runner(end_fault(end, unfinished(batch) > 0, timeout_text()), end);
  if (unfinished(batch) > 0) {
    announce_restart("the runner ended (" + describe(end.exit) + ")", unfinished(batch));
  }
}

// A check that stops its process (SIGSTOP, SIGTSTP, a terminal's SIGTTIN) would hold the run
// until a timeout blamed whichever check was running: the stop is a crash of its own kind.
void Repetition::settle_stopped(const SessionEnd& end, Batch batch) {
  const std::string how = "stopped the runner with signal " + signal_name(end.stopped_by);
  std::vector<std::string_view> suspects;
  for (const std::string& name : end.running) suspects.push_back(name);
  if (suspects.size() == 1) return blame(suspects.front(), how, end, batch);
  if (!suspects.empty()) {
    return run_again_alone(std::move(suspects),
                           "the runner was stopped by signal " + signal_name(end.stopped_by), end,
                           batch);
  }
  if (!progressed()) {
    // Stopped before its first check: running the same names again would end the same.
    settle_unreported(
        batch,
        "the runner was stopped by signal " + signal_name(end.stopped_by) + " before running it",
        end.ended, end.stderr_text);
    return;
  }
  const std::string when = unfinished(batch) > 0 ? "between checks" : "after its last result";
  fail_runner("the runner was stopped by signal " + signal_name(end.stopped_by) + " " + when +
                  " and was killed",
              end);
  if (unfinished(batch) > 0) {
    announce_restart("the runner was stopped by signal " + signal_name(end.stopped_by),
                     unfinished(batch));
  }
}

void Repetition::settle_timed_out(const SessionEnd& end, Batch batch) {
  records_.runner_stderr += keep_fault_reports(end.stderr_text);
  const std::optional<std::size_t> id = listed(end.timed_out);
  if (!id) {
    // Its start made the runner's fault already.
    announce_restart(end.timed_out + " timed out; the runner was killed", unfinished(batch));
    return;
  }
  CheckRecord& record = add(*id, CheckOutcome::TimedOut, end.ended);
  take_hang_report(end, record);
  record.message = "timed out after " + timeout_text();
  note_failure(record);
  observer_.check_finished(record);
  announce_restart(end.timed_out + " timed out; the runner was killed", unfinished(batch));
}

void Repetition::settle_stalled(const SessionEnd& end, Batch batch) {
  if (!progressed()) {
    settle_unreported(
        batch,
        "the runner was silent for " + timeout_text() + " before its first check and was killed",
        end.ended, end.stderr_text);
    return;
  }
  fail_runner(end_fault(end, unfinished(batch) > 0, timeout_text()), end);
  if (unfinished(batch) > 0) {
    announce_restart(
        "the runner was silent for " + timeout_text() + " between checks; it was killed",
        unfinished(batch));
  }
}

void Repetition::settle_out_of_time(const SessionEnd& end) {
  stop(end, CheckOutcome::TimedOut, "timed out: " + settings_.run_deadline_reason,
       settings_.run_deadline_reason);
}

void Repetition::settle_interrupted(const SessionEnd& end) {
  records_.interrupted_by = end.signal;
  stop(end, CheckOutcome::Interrupted, "interrupted by " + signal_name(end.signal),
       "velk-ci was interrupted by " + signal_name(end.signal));
}

void Repetition::settle_could_not_start(const SessionEnd& end, Batch batch) {
  settle_unreported(batch, "could not start the runner: " + end.start_error, end.ended,
                    end.stderr_text);
}

// --- Blame and restarts ---

void Repetition::blame(std::string_view culprit, const std::string& message, const SessionEnd& end,
                       Batch batch) {
  const std::optional<std::size_t> id = listed(culprit);
  // A thread of a check that had finished may end the runner later: that check's result is taken
  // back. A check whose record came from an earlier process, or a name the listing lacks, has no
  // record here to take: the runner, which ran what it was not asked for, is at fault.
  CheckRecord* earlier = reported_here(culprit);
  if (!id || (progress_[*id].done && earlier == nullptr)) {
    fail_runner("the runner ended (" + describe(end.exit) + ") in " + std::string(culprit) +
                    (id ? ", which it was not asked to run" : ", which its listing does not hold"),
                end);
    if (!progressed()) {
      settle_unreported(batch, "the runner ended (" + describe(end.exit) + ") before running it",
                        end.ended, end.stderr_text);
      return;
    }
  } else {
    CheckRecord& record =
        earlier != nullptr ? *earlier : add(*id, CheckOutcome::Crashed, end.ended);
    record.outcome = CheckOutcome::Crashed;
    record.message = message;
    record.message_in_output = false;
    record.output = end.raw_output;
    record.crash_report = end.stderr_text;
    note_failure(record);
    observer_.check_finished(record);
  }
  announce_restart(std::string(culprit) + " " + message, unfinished(batch));
}

void Repetition::run_again_alone(std::vector<std::string_view> suspects, const std::string& how,
                                 const SessionEnd& end, Batch batch) {
  // Names the listing lacks cannot be run alone; the runner is at fault for them.
  std::erase_if(suspects, [&](std::string_view name) {
    if (listed(name)) return false;
    fail_runner(how + " while " + std::string(name) + " ran, which its listing does not hold", end);
    return true;
  });
  const bool again = std::any_of(suspects.begin(), suspects.end(), [&](std::string_view name) {
    return progress_[*listed(name)].ran_alone;
  });
  if (again) {
    const std::string fault = how + " again while " + std::to_string(suspects.size()) +
                              " checks ran, after each had a run of its own: it runs checks it "
                              "was not asked for, and the run ends";
    fail_runner(fault, end);
    for (const std::string_view name : suspects) {
      const std::size_t id = *listed(name);
      if (progress_[id].done) continue;
      CheckRecord& record = add(id, CheckOutcome::NotRun, end.ended);
      record.message = "not run: " + fault;
      record.crash_report = end.stderr_text;
      observer_.check_finished(record);
    }
    end_run("the runner failed: " + fault, "not run: the runner failed: " + fault);
    return;
  }
  std::size_t queued = 0;
  for (const std::string_view name : suspects) {
    Progress& check = progress_[*listed(name)];
    if (check.done || check.alone) continue;
    alone_.push_back(checks_[*listed(name)].name);
    check.alone = true;  // out of the batches; its own run settles it
    ++queued;
  }
  announce_restart(
      how + " while " + std::to_string(suspects.size()) + " checks ran; each runs again alone",
      unfinished(batch) + queued);
}

void Repetition::announce_restart(const std::string& reason, std::size_t rerun) {
  // With fail-fast, a check that did not pass ends the run: nothing runs again.
  if (stopping_fast()) return;
  observer_.runner_restarted(reason, rerun);
}

}  // namespace velk::ci
