"""Real Bazel (Debian's bazel-bootstrap, offline) builds this repository as an external repository
and runs velk_test targets with four shards each: the fixture suite, which fails, and a selection
of its passing checks, which passes. Each shard's test.xml is the JUnit document velk-ci wrote;
together the four hold every selected check exactly once, with its outcome. A third target, not
sharded, holds a crashing and a hanging check. Every target keeps velk-ci's HTML report and trace
among its undeclared outputs. A failing check run with VELK_BACKTRACE=full has a backtrace that
names the check and its source line.

A second invocation runs the targets that need Bazel's own flags: --test_filter (one check, in
exactly one shard), --test_runner_fail_fast (the checks after a failure not run), and a short
--test_timeout with no --timeout of velk-ci's (the hanging check times out on its own, its stack
naming its source line, and the check after it still runs).

The two invocations share a temporary workspace, output root and flags, so the runner is compiled
once. Nothing is written into the source tree."""

import zipfile

import collections
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from ci_harness import STACK
from console_expected import failure_outputs
from fixture_facts import SUITE_RESULTS
from harness import HINT, SOURCE_DIR, mask
from test_process_faults import parse_frames

SANITIZED = bool(os.environ.get("VELK_SANITIZE"))

# Minimal local stand-ins for the repositories Bazel's built-in defaults would download, and the
# Debian packages' copies of platforms and bazel_skylib.
OFFLINE_REPOS = os.path.join(SOURCE_DIR, "tests", "data", "bazel", "offline-repos")
DEBIAN_BAZEL_TOOLS = "/usr/share/bazel/tools"

SHARDS = 4
SUITE = "velk-fixture-suite"

# The passing selection: every check whose name holds a filter, less the one that fails.
PASSING_ARGS = ["passes", "child_thread", "bench_sum", "--skip", "but_passes"]
PASSING_NAMES = ["fixture::passes", "fixture::prints_then_passes", "fixture::child_thread_prints",
                 "fixture::integration_passes", "fixture::bench_sum"]

# Seconds velk-ci gives a check before it names it as hung.
HANG_TIMEOUT = 2

# The failing checks whose captured output is a fault report naming a source position.
ABORTING = ["fixture::fails_equality", "fixture::fails_with_message", "fixture::divides_by_zero",
            "fixture::power_overflows", "fixture::returns_status_one",
            "fixture::invalid_utf8_then_fails"]

BUILD_FILE = f"""\
load("@velk//bazel:velk_test.bzl", "velk_test")

velk_test(
    name = "fixture_suite",
    binary = "@velk//:{SUITE}",
    shard_count = {SHARDS},
)

velk_test(
    name = "passing_suite",
    binary = "@velk//:{SUITE}",
    shard_count = {SHARDS},
    args = {PASSING_ARGS!r},
)

velk_test(
    name = "faults",
    binary = "@velk//:velk-fixture-faults",
    ci_args = ["--timeout", "{HANG_TIMEOUT}"],
    args = ["segfault", "hangs"],
)

cc_binary(
    name = "declared_checks",
    srcs = ["declared_checks.cpp"],
    copts = ["-std=c++20"],
    deps = ["@velk//:main"],
)

velk_test(
    name = "declared",
    binary = ":declared_checks",
    shard_count = {SHARDS},
)

# Run by the second invocation only (manual: //:all leaves them out).
velk_test(
    name = "filtered_suite",
    binary = "@velk//:{SUITE}",
    shard_count = {SHARDS},
    args = {PASSING_ARGS!r},
    tags = ["manual"],
)

velk_test(
    name = "fail_fast",
    binary = "@velk//:{SUITE}",
    args = ["--test-threads", "1"],
    tags = ["manual"],
)

cc_binary(
    name = "hang_checks",
    srcs = ["hang_checks.cpp"],
    copts = ["-std=c++20", "-g"],  # line tables for the backtraces
    deps = ["@velk//:main"],
)

velk_test(
    name = "hang",
    binary = ":hang_checks",
    ci_args = ["--trace", "$TEST_UNDECLARED_OUTPUTS_DIR/mine.json"],
    timeout = "short",
    tags = ["manual"],
)

cc_binary(
    name = "backtrace_checks",
    srcs = ["backtrace_checks.cpp"],
    copts = ["-std=c++20", "-g"],  # line tables for the backtraces
    deps = ["@velk//:main"],
)

velk_test(
    name = "backtrace",
    binary = ":backtrace_checks",
    env = {{"VELK_BACKTRACE": "full"}},
)
"""

# The second invocation's flags. The filter keeps one check of filtered_suite's selection, three
# checks of the fixture suite (two of which fail) and both of hang_checks.
TEST_FILTER = "prints_then,fails_,user::"
FILTERED_NAME = "fixture::prints_then_passes"
SECOND_FLAGS = [f"--test_filter={TEST_FILTER}", "--test_runner_fail_fast", "--test_timeout=8"]
SECOND_TARGETS = ["//:filtered_suite", "//:fail_fast", "//:hang"]

# A check that never ends, and one after it that must still run.
HANG_CHECKS = """\
#include <unistd.h>

#include <velk/velk.h>

VELK_CHECK("user::hangs") {
  for (;;) pause();
}
VELK_CHECK("user::then_passes") {}
"""

# A check that fails, run with VELK_BACKTRACE=full.
BACKTRACE_CHECKS = """\
#include <velk/velk.h>

VELK_CHECK("user::adds_up") {
  velk::assert_eq(1 + 1, 3);
}
"""


def line_of(source, text):
    """The number of the one line of `source` that holds `text`."""
    numbers = [n for n, line in enumerate(source.splitlines(), start=1) if text in line]
    assert len(numbers) == 1, (text, numbers)
    return numbers[0]


# The stacks that name a user's check and the line it stopped at: (target, testcase, the element
# that holds the stack, the frame). The failing check's is its fault report; the hung check's is
# where velk-ci found its thread before the kill.
BACKTRACES = [
    ("backtrace", "adds_up", "system_out",
     ("user::adds_up", f"backtrace_checks.cpp:{line_of(BACKTRACE_CHECKS, 'assert_eq')}")),
    ("hang", "hangs", "system_err",
     ("user::hangs", f"hang_checks.cpp:{line_of(HANG_CHECKS, 'pause()')}")),
]

# A user's checks, declared where they live and run by @velk//:main.
DECLARED_CHECKS = """\
#include <velk/velk.h>

VELK_CHECK("user::adds") { velk::assert_eq(1 + 1, 2); }
VELK_CHECK("user::orders") { velk::assert_lt(1, 2); }
VELK_CHECK("user::aborts", .should_abort("boom")) { velk::abort("boom"); }
"""


def workspace_file(source_dir):
    return ('workspace(name = "bazel_e2e")\n\n'
            f'local_repository(name = "velk", path = "{source_dir}")\n\n'
            'load("@velk//bazel:repositories.bzl", "velk_dependencies")\n\n'
            'velk_dependencies()\n')


def bazelrc_file(offline_repos):
    overrides = [(name, os.path.join(offline_repos, name))
                 for name in ("rules_cc", "rules_java", "remote_coverage_tools")]
    overrides += [("platforms", os.path.join(DEBIAN_BAZEL_TOOLS, "platforms")),
                  ("bazel_skylib", os.path.join(DEBIAN_BAZEL_TOOLS, "skylib"))]
    return "".join(f"common --override_repository={name}={path}\n" for name, path in overrides)


def case_key(check):
    """(classname, name) of a check's testcase: split at the last "::" (the executable's name
    is the class of a name without one); ESC, which XML cannot hold, reads back as U+FFFD."""
    check = check.replace("\x1b", "\ufffd")
    head, _, tail = check.rpartition("::")
    return (head, tail) if head else (SUITE, check)


def outcome(case):
    """passed, failed, skipped or error: what a JUnit reader makes of a testcase element."""
    from junitparser import Error, Failure, Skipped  # Debian's python3-junitparser

    kinds = {type(result) for result in case.result}
    for kind, word in ((Error, "error"), (Failure, "failed"), (Skipped, "skipped")):
        if kind in kinds:
            return word
    return "passed"


def expected_outcome(word):
    """The outcome of a fixture check from its result word in the console report."""
    if word == "ok":
        return "passed"
    return "failed" if word == "FAILED" else "skipped"


@unittest.skipIf(SANITIZED, "the Bazel integration runs in the plain build only")
class ShardedBazelTests(unittest.TestCase):
    maxDiff = None

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="velk-bazel-")
        cls.workspace = os.path.join(cls.root, "workspace")
        os.mkdir(cls.workspace)
        files = {
            "WORKSPACE": workspace_file(os.path.abspath(SOURCE_DIR)),
            ".bazelrc": bazelrc_file(os.path.abspath(OFFLINE_REPOS)),
            "BUILD.bazel": BUILD_FILE,
            "declared_checks.cpp": DECLARED_CHECKS,
            "hang_checks.cpp": HANG_CHECKS,
            "backtrace_checks.cpp": BACKTRACE_CHECKS,
        }
        for name, text in files.items():
            with open(os.path.join(cls.workspace, name), "w", encoding="utf-8") as file:
                file.write(text)
        # The output root and the bazel-* links stay in the temporary folder, and the user's
        # bazelrc stays out of the run. The system's is Debian's, which Bazel needs (it names the
        # install base); it also turns on the sandbox's debug log, which would fill the output.
        # The user's code that backtraces must name is compiled with -g (as -c dbg would), and
        # nothing strips it (fastbuild does by default): the runner itself is compiled once, in the
        # default mode, for both invocations.
        command = ["bazel", "--batch", "--nohome_rc",
                   f"--output_user_root={os.path.join(cls.root, 'output')}",
                   "test", "//:all", "--nosandbox_debug", "--test_output=errors",
                   "--strip=never"]
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": cls.root}
        cls.bazel = subprocess.run(command, cwd=cls.workspace, env=env, stdin=subprocess.DEVNULL,
                                   capture_output=True, check=False)
        cls.log = (cls.bazel.stdout + cls.bazel.stderr).decode("utf-8", "replace")
        second = command[:command.index("//:all")] + SECOND_TARGETS + command[
            command.index("//:all") + 1:] + SECOND_FLAGS
        cls.second = subprocess.run(second, cwd=cls.workspace, env=env,
                                    stdin=subprocess.DEVNULL, capture_output=True, check=False)
        cls.second_log = (cls.second.stdout + cls.second.stderr).decode("utf-8", "replace")

    @classmethod
    def tearDownClass(cls):
        # Bazel makes its output tree read-only.
        subprocess.run(["chmod", "-R", "u+w", cls.root], check=False)
        shutil.rmtree(cls.root, ignore_errors=True)

    def verdict(self, target):
        """PASSED or FAILED, from Bazel's summary line of `target`."""
        found = re.findall(rf"^//:{target}\s+(?:\(cached\) )?(PASSED|FAILED)\b", self.log,
                           re.MULTILINE)
        self.assertEqual(len(found), 1, self.log)
        return found[0]

    def shard_cases(self, target):
        """The testcase elements, as junitparser reads them, of the test.xml of each shard of
        `target`, one list per shard."""
        from junitparser import JUnitXml  # Debian's python3-junitparser

        shards = []
        for index in range(1, SHARDS + 1):
            path = os.path.join(self.workspace, "bazel-testlogs", target,
                                f"shard_{index}_of_{SHARDS}", "test.xml")
            self.assertTrue(os.path.exists(path), f"{path} is missing\n{self.log}")
            shards.append([case for suite in JUnitXml.fromfile(path) for case in suite])
        return shards

    def shard_outcomes(self, target):
        """((classname, name), outcome) of each testcase, one list per shard of `target`."""
        return [[((case.classname, case.name), outcome(case)) for case in shard]
                for shard in self.shard_cases(target)]

    def test_status_says_tests_failed(self):
        # 3: the build succeeded and some tests failed.
        self.assertEqual(self.bazel.returncode, 3, self.log)

    def test_fixture_suite_fails(self):
        self.assertEqual(self.verdict("fixture_suite"), "FAILED")

    def test_fixture_shards_hold_every_check_once_with_its_outcome(self):
        shards = self.shard_outcomes("fixture_suite")
        counted = collections.Counter(case for shard in shards for case in shard)
        expected = collections.Counter((case_key(name), expected_outcome(word))
                                       for name, _, word in SUITE_RESULTS)
        self.assertEqual(counted, expected)
        # Check i of the listing runs in shard i mod 4.
        for index, shard in enumerate(shards):
            self.assertEqual(sorted(key for key, _ in shard),
                             sorted(case_key(name) for name, _, _ in SUITE_RESULTS[index::SHARDS]))

    def test_fault_reports_name_positions_in_the_repository(self):
        # Bazel compiles an external repository's sources as external/velk/...; fault reports
        # still name them from the repository's root, as in the CMake build.
        expected = {case_key(name): output for name, output in failure_outputs(None).items()
                    if name in ABORTING}
        reports = {(case.classname, case.name): mask(case.system_out.encode()).decode()
                   for shard in self.shard_cases("fixture_suite") for case in shard
                   if (case.classname, case.name) in expected}
        # The first report of each runner process carries the backtrace hint.
        self.assertEqual({key: text.replace(HINT, "") for key, text in reports.items()}, expected)

    def test_crash_and_hang_are_errors_of_their_checks(self):
        # Inside Bazel's sandbox too, velk-ci names the check that crashed its runner and the one
        # that hung (the --timeout given through ci_args), and writes the document.
        from junitparser import Error, JUnitXml  # Debian's python3-junitparser

        self.assertEqual(self.verdict("faults"), "FAILED")
        path = os.path.join(self.workspace, "bazel-testlogs", "faults", "test.xml")
        self.assertTrue(os.path.exists(path), f"{path} is missing\n{self.log}")
        errors = {}
        for suite in JUnitXml.fromfile(path):
            for case in suite:
                errors[(case.classname, case.name)] = [result.type for result in case.result
                                                       if isinstance(result, Error)]
        self.assertEqual(errors, {("faults", "segfault"): ["crash"],
                                  ("faults", "hangs"): ["timeout"]})

    def test_checks_declared_with_the_main_target_pass_across_shards(self):
        self.assertEqual(self.verdict("declared"), "PASSED")
        shards = self.shard_outcomes("declared")
        self.assertEqual(sorted(case for shard in shards for case in shard),
                         [(("user", "aborts"), "passed"), (("user", "adds"), "passed"),
                          (("user", "orders"), "passed")])

    def test_passing_suite_passes(self):
        self.assertEqual(self.verdict("passing_suite"), "PASSED")
        shards = self.shard_outcomes("passing_suite")
        self.assertEqual(sorted(case for shard in shards for case in shard),
                         sorted((case_key(name), "passed") for name in PASSING_NAMES))

    def outputs(self, target):
        """The names of the files `target` left among its undeclared outputs."""
        path = os.path.join(self.workspace, "bazel-testlogs", target, "test.outputs",
                            "outputs.zip")
        self.assertTrue(os.path.exists(path), f"{path} is missing\n{self.log}{self.second_log}")
        with zipfile.ZipFile(path) as archive:
            return sorted(os.path.basename(name) for name in archive.namelist())

    def single_cases(self, target):
        from junitparser import JUnitXml  # Debian's python3-junitparser

        path = os.path.join(self.workspace, "bazel-testlogs", target, "test.xml")
        self.assertTrue(os.path.exists(path), f"{path} is missing\n{self.log}{self.second_log}")
        return [case for suite in JUnitXml.fromfile(path) for case in suite]

    def test_every_run_keeps_the_html_report_and_the_trace(self):
        self.assertEqual(self.outputs("faults"), ["velk-report.html", "velk-trace.json"])

    def test_the_test_filter_picks_one_check_in_exactly_one_shard(self):
        from junitparser import JUnitXml  # Debian's python3-junitparser

        found = []
        for index in range(1, SHARDS + 1):
            path = os.path.join(self.workspace, "bazel-testlogs", "filtered_suite",
                                f"shard_{index}_of_{SHARDS}", "test.xml")
            self.assertTrue(os.path.exists(path), f"{path} is missing\n{self.second_log}")
            found.append([(case.classname, case.name) for suite in JUnitXml.fromfile(path)
                          for case in suite])
        self.assertEqual(sorted(len(cases) for cases in found), [0] * (SHARDS - 1) + [1])
        self.assertEqual([case for cases in found for case in cases], [case_key(FILTERED_NAME)])

    def test_fail_fast_leaves_the_checks_after_the_first_failure_not_run(self):
        cases = [(case.name, outcome(case), [r.type for r in case.result])
                 for case in self.single_cases("fail_fast")]
        self.assertEqual(sorted(name for name, _, _ in cases),
                         ["fails_equality", "fails_with_message", "prints_then_passes"])
        first_failure = [o for _, o, _ in cases].index("failed")
        self.assertTrue(all(kinds == ["not run"] for _, _, kinds in cases[first_failure + 1:]),
                        cases)
        self.assertEqual(sum(o == "failed" for _, o, _ in cases), 1, cases)

    def test_a_hang_times_out_as_its_check_and_the_rest_still_run(self):
        cases = {case.name: [r.type for r in case.result] for case in self.single_cases("hang")}
        self.assertEqual(cases, {"hangs": ["timeout"], "then_passes": []})
        # ci_args named the trace's path through $TEST_UNDECLARED_OUTPUTS_DIR.
        self.assertEqual(self.outputs("hang"), ["mine.json", "velk-report.html"])

    def test_backtraces_name_the_check_and_its_source_line(self):
        # The runner reads the executable's debug information with GCC's libbacktrace, which the
        # Bazel build links in as the CMake build does. The file is named as the compiler saw it,
        # from the sandbox.
        for target, name, element, (function, at) in BACKTRACES:
            with self.subTest(target=target):
                case, = [case for case in self.single_cases(target) if case.name == name]
                text = getattr(case, element) or ""
                stack = STACK.search(text)
                self.assertIsNotNone(stack, text)
                frames = parse_frames(self, stack.group().partition("\n")[2])
                self.assertTrue([f for f in frames
                                 if f.name == function and (f.at == at or f.at.endswith("/" + at))],
                                text)


if __name__ == "__main__":
    unittest.main()
