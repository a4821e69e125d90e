/*
 * Prints the progress of a run and its footer to a stdio stream. Lines of finished checks stay in
 * the buffer until flush_before_wait or the next flushed message; the rest go through put. Failed
 * writes and flushes are only recorded, so the run carries on.
 */
#include "ci/report/console_report.h"

#include <cerrno>

#include "ci/report/console_text.h"
#include "ci/supervise/interruption.h"

namespace velk::ci {

void ConsoleReport::put(const std::string& text) {
  write(text);
  flush_before_wait();
}

void ConsoleReport::write(const std::string& text) {
  // A full stdio buffer is written out here.
  const WriteThatMayBlock may_block;
  // Cleared so that an old value is not taken for this write's error. EIO stands in when a failure
  // sets none, which keeps write_error_ from staying 0.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() && write_error_ == 0) {
    write_error_ = errno ? errno : EIO;
  }
}

void ConsoleReport::flush_before_wait() {
  errno = 0;
  flushed(true);
}

void ConsoleReport::flushed(bool written) {
  const WriteThatMayBlock may_block;
  // The flush comes first in the condition, so it runs even after a failed write.
  if ((std::fflush(out_) != 0 || !written) && write_error_ == 0) write_error_ = errno ? errno : EIO;
}

void ConsoleReport::run_started(std::size_t checks, unsigned repetitions) {
  repetitions_ = repetitions;
  put(run_header(checks, suite_, shard_, repetitions));
}

void ConsoleReport::check_finished(const CheckRecord& record) {
  write(check_line(record, repetitions_));
}

void ConsoleReport::runner_restarted(const std::string& reason, std::size_t rerun) {
  put(restart_line(reason, rerun));
}

void ConsoleReport::runner_failed(const std::string& fault) {
  put("runner failed: " + fault + "\n");
}

void ConsoleReport::run_stopped(const std::string& reason) { put("run stopped: " + reason + "\n"); }

void ConsoleReport::finish(const RunRecords& records) {
  const WriteThatMayBlock may_block;
  errno = 0;
  bool written = true;
  write_run_footer(records, show_output_, [&](std::string_view piece) {
    // After one short write the remaining pieces are skipped.
    written = written && std::fwrite(piece.data(), 1, piece.size(), out_) == piece.size();
  });
  flushed(written);
}

}  // namespace velk::ci
