/*
 * Turns the run's runner faults into console sections, a list of names and JUnit test cases. Each
 * form walks the same list in order and takes its names from process_name, so a fault is called
 * the same in all of them. Without faults, nothing is returned or appended.
 */
#include "ci/report/runner_faults.h"

#include <cstdio>

#include "text/utf8.h"
#include "text/xml_escape.h"

namespace velk::ci {
namespace {

std::string process_name(const RunnerFault& fault) {
  // fault.process counts from 0, so process 0 is shown as "runner process 1".
  return "runner process " + std::to_string(fault.process + 1);
}

std::string seconds_text(Clock::duration duration) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", std::chrono::duration<double>(duration).count());
  return text;
}

}  // namespace

std::string runner_fault_sections(const RunRecords& records) {
  std::string text;
  for (const RunnerFault& fault : records.runner_faults) {
    text += "---- " + process_name(fault) + " ----\nnote: " + fault.message + "\n";
    if (!fault.stderr_text.empty()) {
      text += "runner's standard error:\n" + utf8_lossy(fault.stderr_text);
      if (!fault.stderr_text.ends_with('\n')) text += '\n';
    }
    text += '\n';
  }
  return text;
}

std::string runner_fault_list(const RunRecords& records) {
  std::string text;
  for (const RunnerFault& fault : records.runner_faults) {
    text += "    " + process_name(fault) + "\n";
  }
  return text;
}

std::size_t append_runner_fault_cases(std::string& cases, const RunRecords& records) {
  const std::string suite = xml_attribute_escape(records.suite);
  for (const RunnerFault& fault : records.runner_faults) {
    // The process name goes in unescaped, as it consists of fixed words and a number; the suite
    // and the message can hold markup characters.
    cases += "<testcase classname=\"" + suite + "\" name=\"" + process_name(fault) + "\" time=\"" +
             seconds_text(fault.took) + "\"><error message=\"" +
             xml_attribute_escape(fault.message) + "\" type=\"runner\"></error>";
    if (!fault.stderr_text.empty()) {
      cases += "<system-err>" + cdata_text(fault.stderr_text) + "</system-err>";
    }
    cases += "</testcase>\n";
  }
  // junit_document adds this to its number of tests, so it must match the cases appended above.
  return records.runner_faults.size();
}

}  // namespace velk::ci
