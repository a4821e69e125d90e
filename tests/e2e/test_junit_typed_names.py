"""Typed checks in JUnit documents: the runner's own writer and velk-ci's split a check's name at
its last "::" outside brackets, so that the scopes of its type stay in the test's name and the
case is grouped under the check's class."""

import os
import tempfile
import unittest

from ci_harness import run_ci
from harness import E2ETestCase, UNSTABLE, UNSTABLE_ENV, clean_env, run
from report_readers import junit_cases, schema_diagnostics

RUNTIME = "velk-fixture-runtime"
TYPED = ["--test-threads", "1", "types::"]
EXPECTED = [("types", "push<std::deque<int>>"), ("types", "push<std::vector<int>>"),
            ("types", "wide<int>"), ("types", "wide<long long int>")]


def runner_document():
    return run(RUNTIME, *UNSTABLE, "--format", "junit", *TYPED,
               env=clean_env(**UNSTABLE_ENV)).stdout


def ci_document():
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "typed.xml")
        run_ci("--junit", path, runner=RUNTIME, runner_args=TYPED)
        with open(path, "rb") as document:
            return document.read()


class TypedCheckNames(E2ETestCase):
    def test_both_writers_keep_the_type_whole_in_the_test_name(self):
        for writer, document in (("runner", runner_document()), ("velk-ci", ci_document())):
            with self.subTest(writer=writer):
                self.assertEqual(schema_diagnostics(document), {})
                self.assertEqual(sorted((case["classname"], case["name"])
                                        for case in junit_cases(document)[1]), EXPECTED)


if __name__ == "__main__":
    unittest.main()
