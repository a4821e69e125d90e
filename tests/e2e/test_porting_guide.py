"""docs/porting.md's code, through velk-fixture-porting-guide: every line of the guide that uses
velk is in the fixture's source, and the fixture runs and passes, so the guide shows code that
compiles and does what the guide says."""

import os
import re
import unittest

from harness import SOURCE_DIR, E2ETestCase, run

GUIDE = "docs/porting.md"
FIXTURE_SOURCE = "fixtures/porting_guide.cpp"
# Lines of the guide's code blocks that are CMake or a shell's, not C++.
NOT_CPP = re.compile(r"^(add_test|target_link_libraries|find_package|velk_discover_checks|velk-ci|"
                     r"VELK_ALLOW_UNSTABLE=)")


def read(path):
    with open(os.path.join(SOURCE_DIR, path), encoding="utf-8") as source:
        return source.read()


def guide_code_lines():
    """The C++ lines of the guide's indented code blocks that use velk, stripped; lines that
    elide code with "..." and comment lines are left out."""
    lines = []
    for line in read(GUIDE).splitlines():
        if not line.startswith("    "):
            continue
        code = line.strip()
        if ("velk::" in code or "VELK_" in code) and "..." not in code \
                and not code.startswith("//") and not NOT_CPP.match(code):
            lines.append(code)
    return lines


class PortingGuide(E2ETestCase):
    def test_every_line_of_the_guide_that_uses_velk_is_compiled(self):
        compiled = {line.strip() for line in read(FIXTURE_SOURCE).splitlines()}
        lines = guide_code_lines()
        self.assertGreater(len(lines), 30)
        self.assertEqual([line for line in lines if line not in compiled], [])

    def test_the_guides_checks_run_as_the_guide_says(self):
        result = run("velk-fixture-porting-guide", "--test-threads", "1")
        self.assertEqual(result.status, 0, result.stdout.decode())
        for declared in (b"test parse::dates::leap_day ... ok\n",
                         b"test containers::push<std::vector<int>> ... ok\n",
                         b"test geometry::circle::huge ... ignored, not supported yet\n",
                         b"test math::checked_div_by_zero - should panic ... ok\n"):
            self.assertIn(declared, result.stdout)


if __name__ == "__main__":
    unittest.main()
