/*
 * Turns a record's 0-based repetition into the 1-based prefix shown before names.
 */
#include "ci/model/check_record.h"

namespace velk::ci {

std::string repetition_label(const CheckRecord& record, unsigned repetitions) {
  if (repetitions <= 1) return "";
  return "[" + std::to_string(record.repetition + 1) + "/" + std::to_string(repetitions) + "] ";
}

}  // namespace velk::ci
