"""The discovery script reads the fixture suite's real JSON listing: the members it relies on
(`event` and its `discovered`, `name`, `ignore`, `type` and its `benchmark`) must be where the
runner writes them, or the tests it generates lose checks, names, their disabled state or their
labels."""

import json
import subprocess
import tempfile
import unittest

from ci_harness import binary
from discovery import generate_tests
from fixture_facts import DOC_NAME, SUITE_NAMES, SUITE_RESULTS
from harness import E2ETestCase, FIXTURES

IGNORED = {name for name, _, word in SUITE_RESULTS if word.startswith("ignored")}
# The suite's one benchmark comes last.
LABELS = {SUITE_NAMES[-1]: "benchmark", DOC_NAME: "doc_example"}


class FromARealListing(E2ETestCase):
    def test_each_check_becomes_a_test_with_its_kind_and_ignored_state(self):
        # LABELS of velk_discover_checks join the kind's label on every test (CTest sorts them).
        for labels in ((), ("gpu", "nightly")):
            with self.subTest(labels=labels), tempfile.TemporaryDirectory() as folder:
                generate_tests(binary(FIXTURES), folder, 1, labels=labels)
                shown = subprocess.run(["ctest", "--test-dir", folder, "--show-only=json-v1"],
                                       check=True, capture_output=True, timeout=60, text=True)
                tests = []
                for test in json.loads(shown.stdout)["tests"]:
                    properties = {p["name"]: p["value"] for p in test["properties"]}
                    tests.append((test["name"], test["command"][-3:], properties["LABELS"],
                                  properties.get("DISABLED", False)))
                self.assertEqual(tests, [
                    (name, ["--exact", "--", name], sorted([LABELS.get(name, "unit"), *labels]),
                     name in IGNORED)
                    for name in SUITE_NAMES])


if __name__ == "__main__":
    unittest.main()
