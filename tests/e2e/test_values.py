"""How assertions show the values they compare, through the pretty report of a fixture whose
checks fail on values of every kind."""

import unittest

from harness import E2ETestCase, call_site, fault_report, run

VALUES = "velk-fixture-values"
SOURCE = "fixtures/values_suite.cpp"


def failure(name, call, message, first=False):
    """The captured-output section of a check that failed at `call` (its text in the source)."""
    report = fault_report(name, call_site(SOURCE, call), message, hint=first)
    return f"---- {name} stdout ----\n{report}\n"


class Values(E2ETestCase):
    def test_each_kind_of_value_reads_in_the_failure(self):
        sections = [
            failure("values::aggregates", "velk::assert_eq(Point{3, 4}, Point{3, 5})",
                    "assertion `left == right` failed\n  left: {3, 4}\n right: {3, 5}",
                    first=True),
            failure("values::contains",
                    'velk::assert_contains(std::string("haystack"), "needle")',
                    'assertion `text contains part` failed\n  text: "haystack"\n'
                    '  part: "needle"'),
            failure("values::enums", "velk::assert_eq(Unit::Metre, Unit::Foot)",
                    "assertion `left == right` failed\n  left: geo::Unit(0)\n"
                    " right: geo::Unit(1)"),
            failure("values::float_eq", "velk::assert_float_eq(1.0f, 1.5f)",
                    "assertion `left == right within 4 ulps` failed\n  left: 1\n right: 1.5\n"
                    "  difference: 0.5 (4194304 ulps)"),
            failure("values::floats", "velk::assert_eq(0.1 + 0.2, 0.3)",
                    "assertion `left == right` failed\n  left: 0.30000000000000004\n"
                    " right: 0.3"),
            failure("values::matches", "velk::assert_matches(\"2024-1-31\"",
                    'assertion `text matches regex` failed\n  text: "2024-1-31"\n'
                    ' regex: "\\\\d{4}-\\\\d\\\\d-\\\\d\\\\d"'),
            failure("values::near", 'velk::assert_near(2.5, 2.0, 0.25, "too far")',
                    "assertion `|left - right| <= tolerance` failed: too far\n  left: 2.5\n"
                    " right: 2\n  difference: 0.5\n  tolerance: 0.25"),
            failure("values::optional",
                    "velk::assert_eq(std::optional<int>(), std::optional<int>(3))",
                    "assertion `left == right` failed\n  left: None\n right: Some(3)"),
            failure("values::ranges", "velk::assert_eq(std::vector<std::string>",
                    'assertion `left == right` failed\n  left: ["a", "b\\n"]\n'
                    ' right: ["a", "b"]\n  first difference at index 1\n'
                    '  left[1]: "b\\n"\n right[1]: "b"'),
        ]
        failed = ["aggregates", "contains", "enums", "float_eq", "floats", "matches", "near",
                  "optional", "ranges"]
        expected = (
            "\nrunning 10 tests\n"
            + "".join(f"test values::{name} ... "
                      + ("ok" if name == "holds" else "FAILED") + "\n"
                      for name in sorted(failed + ["holds"]))
            + "\nfailures:\n\n" + "".join(sections)
            + "\nfailures:\n" + "".join(f"    values::{name}\n" for name in failed)
            + "\ntest result: FAILED. 1 passed; 9 failed; 0 ignored; 0 measured; "
              "0 filtered out; finished in <T>s\n\n")
        self.assertOutput(run(VALUES, "--test-threads", "1"), expected, status=101)


if __name__ == "__main__":
    unittest.main()
