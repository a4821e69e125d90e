"""Generating CTest tests from a runner's JSON listing with cmake/VelkAddChecks.cmake, as
velk_discover_checks does after a build."""

import os
import re
import subprocess
import tempfile

from harness import SOURCE_DIR


def generate_tests(executable, folder, batch_size, extra_args=(), labels=()):
    """Runs the discovery script on `executable` and makes `folder` a CTest folder holding the
    tests it generated, each running with `extra_args` in `folder` and carrying `labels` beside
    its kind's."""
    generated = subprocess.run(
        ["cmake", f"-DTEST_EXECUTABLE={executable}",
         "-DTEST_EXTRA_ARGS=" + "<VELK_SEMICOLON>".join(extra_args),
         "-DTEST_LABELS=" + "<VELK_SEMICOLON>".join(labels),
         "-DTEST_TIMEOUT=60", f"-DTEST_BATCH_SIZE={batch_size}", "-DTEST_PREFIX=",
         f"-DTEST_WORKING_DIRECTORY={folder}", "-DDISCOVERY_TIMEOUT=30",
         f"-DCTEST_FILE={folder}/checks.cmake",
         "-P", os.path.join(SOURCE_DIR, "cmake/VelkAddChecks.cmake")],
        capture_output=True, timeout=60, text=True)
    if generated.returncode != 0:
        raise AssertionError(f"the discovery script failed:\n{generated.stderr}")
    with open(os.path.join(folder, "CTestTestfile.cmake"), "w") as testfile:
        testfile.write(f'include("{folder}/checks.cmake")\n')


def ctest_verdicts(executable, name_pattern):
    """(test name, CTest's verdict: Passed, Failed, Skipped...) of each test that discovery made of
    `executable`'s checks whose name matches `name_pattern`, run by ctest in a folder of its own."""
    with tempfile.TemporaryDirectory() as folder:
        generate_tests(executable, folder, 1)
        ctest = subprocess.run(["ctest", "--test-dir", folder, "-R", name_pattern],
                               capture_output=True, timeout=120, text=True)
    verdicts = re.findall(r"Test +#\d+: (\S+) \.+\**(.+?) +[0-9.]+ sec", ctest.stdout)
    return [(name, verdict.strip()) for name, verdict in verdicts]
