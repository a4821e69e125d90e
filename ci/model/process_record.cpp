/*
 * Joins the kind of a process's end and its detail into one phrase.
 */
#include "ci/model/process_record.h"

namespace velk::ci {

std::string process_end_text(const ProcessRecord& process) {
  switch (process.end) {
    case ProcessEnd::Finished:
      return "finished";
    // No prefix here: the detail is already a whole phrase, such as an exit status.
    case ProcessEnd::Ended:
      return process.end_detail;
    case ProcessEnd::CouldNotStart:
      return "could not start: " + process.end_detail;
    case ProcessEnd::OutOfTime:
      return "killed: " + process.end_detail;
    case ProcessEnd::Interrupted:
      return "killed: velk-ci was interrupted by " + process.end_detail;
  }
  return process.end_detail;
}

}  // namespace velk::ci
