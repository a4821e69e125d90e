#pragma once

#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ci/model/run_observer.h"
#include "ci/model/run_records.h"
#include "ci/supervise/name_index.h"
#include "ci/supervise/runner_launcher.h"
#include "ci/supervise/supervisor.h"

namespace velk::ci {

// One repetition of the run: the checks still to run, the runner sessions that run them, and
// what each way a session can end means for the checks. Every decision is taken here from what
// the launcher reports; nothing here starts or reads a process.
class Repetition : private SessionListener {
 public:
  Repetition(const SupervisorSettings& settings, const std::vector<ListingEntry>& checks,
             const NameIndex& index, unsigned number, RunRecords& records, RunObserver& observer,
             RunnerLauncher& launcher);

  // Runs sessions until every check has its record or the run stops.
  void run();

 private:
  // The names a runner process is given.
  using Batch = std::span<const std::string_view>;

  // What this repetition knows of one check of the listing.
  struct Progress {
    Clock::time_point started_at;  // when and in which slot it started, if `started`
    unsigned slot = 0;
    bool started = false;    // in the current runner process
    bool done = false;       // it has its record
    bool alone = false;      // out of the batches: a run of its own settles it
    bool ran_alone = false;  // it had that run: a runner that dies again is not given another
  };

  // SessionListener: the events of the current session.
  void check_started(const std::string& name, Clock::time_point at, unsigned slot) override;
  void check_finished(CheckFinished&& result, Clock::time_point at) override;
  void check_failed_late(const LateFailure& late) override;
  void flush_before_wait() override;

  void run_batch(const std::vector<std::string>& command, Batch batch, bool selects_batch);

  // Each way a session can end, settled for the checks of its batch.
  void settle_finished(const SessionEnd& end, Batch batch);
  void settle_died(const SessionEnd& end, Batch batch);
  void settle_stopped(const SessionEnd& end, Batch batch);
  void settle_timed_out(const SessionEnd& end, Batch batch);
  void settle_stalled(const SessionEnd& end, Batch batch);
  void settle_out_of_time(const SessionEnd& end);
  void settle_interrupted(const SessionEnd& end);
  void settle_could_not_start(const SessionEnd& end, Batch batch);

  // A check of this process ended it: its record says how, and the rest run on in a new process.
  void blame(std::string_view culprit, const std::string& message, const SessionEnd& end,
             Batch batch);
  // No single check can be blamed for the end: the checks that were running each run again
  // alone, once. A runner that ends the same way while a check that had its run alone was
  // running is not one that can be supervised check by check: it fails the run, which ends.
  void run_again_alone(std::vector<std::string_view> suspects, const std::string& how,
                       const SessionEnd& end, Batch batch);
  // Tells the observer that checks run again in a new process, unless the run stops instead.
  void announce_restart(const std::string& reason, std::size_t rerun);

  // The run ends here: the checks that were running get `outcome`, the rest no turn.
  void stop(const SessionEnd& end, CheckOutcome outcome, const std::string& message,
            const std::string& reason);
  // Ends the run without running the checks still waiting, which are recorded as not run.
  void end_run(const std::string& reason, const std::string& not_run_message);
  bool stopped();

  void record_end(ProcessRecord& process, const SessionEnd& end) const;
  void fail_runner(const std::string& fault, const SessionEnd& end);
  // What the runner did wrong in the current session (a name the listing lacks, a check reported
  // twice), once each: the runner process is at fault once its record exists, and no record of a
  // listed check is touched.
  void runner_fault_in_session(std::string fault);
  // Whether the current session gave any check its record: a session that gave none and ends
  // without a check to blame is not run again, since it would end the same way.
  bool progressed() const { return records_.checks.size() > first_record_; }
  bool settle_unreported(Batch batch, const std::string& why, Clock::time_point ended,
                         const std::string& stderr_text);
  std::string keep_fault_reports(std::string_view stderr_text);
  std::size_t unfinished(Batch batch) const;

  std::optional<std::size_t> listed(std::string_view name) const { return index_.find(name); }
  CheckRecord& add(std::size_t id, CheckOutcome outcome, Clock::time_point at);
  CheckRecord* reported_here(std::string_view name);
  void note_failure(const CheckRecord& record);
  std::string fail_fast_reason() const;
  bool stopping_fast() const { return settings_.fail_fast && !first_failure_.empty(); }
  void forget_passing_output();
  std::string timeout_text() const;
  static std::string output_so_far(const SessionEnd& end);
  void take_hang_report(const SessionEnd& end, CheckRecord& record) const;

  const SupervisorSettings& settings_;
  const std::vector<ListingEntry>& checks_;
  const NameIndex& index_;
  unsigned number_;
  RunRecords& records_;
  RunObserver& observer_;
  RunnerLauncher& launcher_;
  std::vector<Progress> progress_;  // by position in the listing
  // Names as views into the listing, which lasts as long as the run's records.
  std::vector<std::string_view> pending_;
  std::deque<std::string_view> alone_;
  unsigned process_ = 0;
  std::size_t first_record_ = 0;  // where the records of the current runner process begin
  std::string first_failure_;     // the first check of this repetition that did not pass
  // Faults found while the current session ran (names the listing lacks), given to the runner
  // process once its record exists.
  std::vector<std::string> session_faults_;
};

}  // namespace velk::ci
