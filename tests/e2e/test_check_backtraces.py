"""Backtraces name a declared check's body after the check, in both forms, rather than after
the function that the declaration generates for it."""

import re
import unittest

from harness import E2ETestCase, clean_env, mask, run
from test_process_faults import SHORT_NOTE, parse_frames, source_line

RUNTIME = "velk-fixture-runtime"
SOURCE = "fixtures/runtime_suite.cpp"

# Failing checks of each declaration form, with the line of their failing assertion.
FAILING = [
    ("trace::fails", "velk::assert_eq(1 + 1, 3)"),
    ("trace::bench", "velk::assert_eq(2 + 2, 5)"),
    ("fixture::fails", "velk::assert_eq(counter.value, 2)"),
    ("types::wide<int>", "velk::assert_eq(sizeof(T), std::size_t{8})"),
    ("cases::dates::last", "velk::assert_eq(valid_day(row.day), row.valid)"),
]


class CheckBacktraces(E2ETestCase):
    def backtrace(self, name, setting):
        result = run(RUNTIME, "--exact", name, env=clean_env(VELK_BACKTRACE=setting))
        self.assertEqual(result.status, 101)
        out = mask(result.stdout).decode()
        # The frame lines after the heading, and the short form's note.
        return re.search(r"stack backtrace:\n((?: *\d+: .*\n(?: {13}at .*\n)?)*(?:note: .*\n)?)",
                         out)[1]

    def test_the_short_form_ends_at_the_body_named_after_its_check(self):
        for name, assertion in FAILING:
            with self.subTest(name=name):
                text = self.backtrace(name, "1")
                self.assertTrue(text.endswith(SHORT_NOTE), text)
                frames = parse_frames(self, text[:-len(SHORT_NOTE)])
                self.assertEqual((frames[-1].name, frames[-1].at),
                                 (name, source_line(SOURCE, assertion)), text)

    def test_the_full_form_names_the_body_after_its_check(self):
        for name, assertion in FAILING:
            with self.subTest(name=name):
                text = self.backtrace(name, "full")
                frames = parse_frames(self, text)
                self.assertIn((name, source_line(SOURCE, assertion)),
                              [(f.name, f.at) for f in frames], text)
                self.assertFalse([f.name for f in frames
                                  if f.name.startswith(("velk_check_", "velk_bench_"))], text)


if __name__ == "__main__":
    unittest.main()
