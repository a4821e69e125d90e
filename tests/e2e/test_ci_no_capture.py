"""velk-ci over checks that print straight to the runner's streams (--no-capture): a failure's
fault report, which the runner then writes to its standard error, still gives the failure its
message and its block, and what no check's report holds is the run's standard error."""

import os
import tempfile
import unittest

from ci_harness import ci_mask, run_ci
from harness import E2ETestCase, FIXTURES, HINT, call_site, fault_report, lines, mask
from report_readers import junit_cases, schema_diagnostics, xmllint_string

MESSAGE = "assertion `left == right` failed\n  left: 4\n right: 5"
REPORT = fault_report(
    "fixture::fails_equality",
    call_site("fixtures/fixture_suite.cpp", "velk::assert_eq(2 + 2, 5);", "velk::assert_eq("),
    MESSAGE, hint=True)


class NoCaptureThroughCi(E2ETestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        junit = os.path.join(cls.folder.name, "report.xml")
        # One check prints to standard error ("via cerr") and passes; one fails an assertion.
        cls.result = run_ci("--junit", junit, runner=FIXTURES,
                            runner_args=["--no-capture", "--test-threads", "1",
                                         "fixture::prints_then_passes", "fixture::fails_equality"])
        with open(junit, "rb") as document:
            cls.document = document.read()

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_console_shows_the_report_in_the_failure_block_and_the_rest_after(self):
        self.assertEqual((self.result.status, self.result.stderr), (1, b""))
        self.assertEqual(
            mask(ci_mask(self.result.stdout)).decode(),
            lines("", "running 2 checks of velk-fixture-suite",
                  "check fixture::prints_then_passes ... ok",
                  "check fixture::fails_equality ... FAILED", "", "failures:", "",
                  "---- fixture::fails_equality ----").decode()
            + REPORT + "\n"
            + lines("failures:", "    fixture::fails_equality", "",
                    "runner's standard error:", "via cerr", "",
                    "result: FAILED. 1 passed; 1 failed; 0 crashed; 0 timed out; 0 not run; "
                    "0 ignored; 1 runner process; finished in <T>s", "").decode())

    def test_junit_failure_has_the_message_and_the_report_as_its_standard_error(self):
        self.assertEqual(schema_diagnostics(self.document), {})
        cases = {case["name"]: case["results"] for case in junit_cases(self.document)[1]}
        self.assertEqual(cases, {"prints_then_passes": [],
                                 "fails_equality": [("Failure", "failure", MESSAGE)]})
        self.assertEqual(
            mask(ci_mask(xmllint_string(
                self.document, "//testcase[@name='fails_equality']/system-err").encode())).decode(),
            REPORT)
        self.assertEqual(xmllint_string(self.document, "/testsuites/testsuite/system-err"),
                         "via cerr\n")


if __name__ == "__main__":
    unittest.main()
