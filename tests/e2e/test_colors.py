"""Colours on a terminal found in the system's terminfo database: which words are coloured, with
which sequences, and when there is no colour at all."""

import os
import pty
import re
import shutil
import subprocess
import tempfile
import tty
import unittest

from console_expected import failure_outputs, header, section
from harness import (BIN_DIR, E2ETestCase, FIXTURES, SELFTEST, UNSTABLE, UNSTABLE_ENV, Result,
                     clean_env, mask, run)

# The xterm-256color entry's setaf, expanded by hand for the four colours, and its sgr0. The
# test below checks that the database still holds the strings these come from.
SETAF_SOURCE = r"\E[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m"
SGR0_SOURCE = r"\E(B\E[m"
RED, GREEN, YELLOW, CYAN = "\x1b[31m", "\x1b[32m", "\x1b[33m", "\x1b[36m"
RESET = "\x1b(B\x1b[m"

# TERMINFO_DIRS is left unset: the fixed directories are searched.
XTERM = clean_env(TERM="xterm-256color")


# Runs whose terminal lookup could wait for ever before the fixes get this long, in seconds.
BOUND = 20


def colored(color, word):
    return color + word + RESET


def selftest_report(ok, quiet=False):
    """What a passing self-test run writes, with `ok` as the result word (coloured or not)."""
    if quiet:
        return (header(1) + ok.replace("ok", ".", 1) + "\ntest result: " + ok
                + ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s\n\n")
    return (header(1) + "test tests::patch_grid_uses_valid_convolution_extent ... " + ok
            + "\n\ntest result: " + ok
            + ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s\n\n")


# The built-in entry used under mintty when the database has no entry for TERM.
MINTTY_REPORT = selftest_report("\x1b[32mok\x1b[0m")


class TerminalDatabase(unittest.TestCase):
    def test_entry_holds_the_sequences_the_expectations_are_built_from(self):
        entry = subprocess.run(["infocmp", "-1", "xterm-256color"], env=XTERM, check=True,
                               capture_output=True, text=True).stdout
        capabilities = [line.strip().rstrip(",") for line in entry.splitlines()[1:]]
        self.assertIn("setaf=" + SETAF_SOURCE, capabilities)
        self.assertIn("sgr0=" + SGR0_SOURCE, capabilities)
        self.assertIn("colors#0x100", capabilities)
        self.assertTrue(any(cap.startswith("setab=") for cap in capabilities))

    def test_entries_with_padding_and_unexpandable_resets(self):
        def capabilities(name):
            entry = subprocess.run(["infocmp", "-1", name], env=clean_env(TERM=name), check=True,
                                   capture_output=True, text=True).stdout
            return [line.strip().rstrip(",") for line in entry.splitlines()[1:]]

        # vt100: no colours, and a reset with a delay.
        vt100 = capabilities("vt100")
        self.assertIn(r"sgr0=\E[m\017$<2>", vt100)
        self.assertFalse(any(cap.startswith("setaf=") for cap in vt100))
        # "%!" pops an empty stack, "%" at the end is incomplete: no colours, no reset sequence.
        for name, sgr0 in (("tek4107", r"\E%!1\E[m$<2>\E%!0"), ("tvi9065", r"\EG0\E%")):
            with self.subTest(name=name):
                entry = capabilities(name)
                self.assertIn("sgr0=" + sgr0, entry)
                self.assertFalse(any(cap.startswith("setaf=") for cap in entry))


class DetailedReport(E2ETestCase):
    def test_result_words_and_summary(self):
        name = "fixture::fails_equality"
        self.assertOutput(
            run(FIXTURES, "--color", "always", "--test-threads", "1", "--exact", "fixture::passes",
                name, "fixture::ignored", "fixture::ignored_slow", env=XTERM),
            header(4) + "test fixture::passes ... " + colored(GREEN, "ok") + "\n"
            + f"test {name} ... " + colored(RED, "FAILED") + "\n"
            + "test fixture::ignored ... " + colored(YELLOW, "ignored") + "\n"
            # The whole text with the message is coloured.
            + "test fixture::ignored_slow ... " + colored(YELLOW, "ignored, slow") + "\n"
            # Sections are never coloured.
            + section("failures", [(name, failure_outputs()[name])])
            + "\ntest result: " + colored(RED, "FAILED")
            + ". 1 passed; 1 failed; 2 ignored; 0 measured; 16 filtered out; finished in <T>s\n\n",
            status=101)

    def test_passing_summary_and_benchmark(self):
        self.assertOutput(
            run(SELFTEST, "--color", "always", env=XTERM),
            header(1) + "test tests::patch_grid_uses_valid_convolution_extent ... "
            + colored(GREEN, "ok") + "\n\ntest result: " + colored(GREEN, "ok")
            + ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s\n\n")
        bench = mask(run(FIXTURES, "--color", "always", "--bench", "--exact",
                         "fixture::bench_sum", env=XTERM).stdout).decode()
        # Only the word is coloured; the measured numbers vary.
        self.assertEqual(
            re.sub(r": +[\d,]+\.\d\d ns/iter \(\+/- [\d,]+\.\d\d\)\n", ": <BENCH>\n", bench),
            header(1) + "test fixture::bench_sum ... " + colored(CYAN, "bench") + ": <BENCH>\n"
            + "\ntest result: " + colored(GREEN, "ok")
            + ". 0 passed; 0 failed; 0 ignored; 1 measured; 19 filtered out; finished in <T>s\n\n")

    def test_time_annotation_by_limit_level(self):
        # The check sleeps 150 ms; the unit limits decide the colour of the whole annotation.
        for limits, annotation in (("10,100", colored(RED, " <T>")),
                                   ("100,60000", colored(YELLOW, " <T>")),
                                   ("60000,60000", " <T>")):
            with self.subTest(limits=limits):
                self.assertOutput(
                    run(FIXTURES, *UNSTABLE, "--report-time", "--color", "always", "--exact",
                        "fixture::sleeps_150ms",
                        env=clean_env(TERM="xterm-256color", VELK_TEST_TIME_UNIT=limits,
                                      **UNSTABLE_ENV)),
                    header(1) + "test fixture::sleeps_150ms ... " + colored(GREEN, "ok")
                    + annotation + "\n\ntest result: " + colored(GREEN, "ok")
                    + ". 1 passed; 0 failed; 0 ignored; 0 measured; 19 filtered out; "
                      "finished in <T>s\n\n")


class CompactReport(E2ETestCase):
    def test_result_characters_failure_lines_and_summary(self):
        name = "fixture::fails_equality"
        self.assertOutput(
            run(FIXTURES, "-q", "--color", "always", "--test-threads", "1", "--exact",
                "fixture::passes", name, "fixture::ignored", env=XTERM),
            header(3) + colored(GREEN, ".") + " 1/3\n" + f"{name} --- " + colored(RED, "FAILED")
            + "\n" + colored(YELLOW, "i")
            + section("failures", [(name, failure_outputs()[name])])
            + "\ntest result: " + colored(RED, "FAILED")
            + ". 1 passed; 1 failed; 1 ignored; 0 measured; 17 filtered out; finished in <T>s\n\n",
            status=101)


def run_on_terminal(program, *args, env):
    """Runs with standard output on a pseudo-terminal (raw, so line feeds stay as they are) and
    returns what it wrote there."""
    controller, terminal = pty.openpty()
    tty.setraw(terminal)
    try:
        result = run(program, *args, env=env, stdout=terminal)
        os.close(terminal)
        terminal = None
        chunks = []
        while True:
            try:
                chunk = os.read(controller, 65536)
            except OSError:  # the terminal side is closed and drained
                break
            if not chunk:
                break
            chunks.append(chunk)
        result.stdout = b"".join(chunks)
        return result
    finally:
        if terminal is not None:
            os.close(terminal)
        os.close(controller)


class AutoColor(E2ETestCase):
    PLAIN = header(1) + "test tests::patch_grid_uses_valid_convolution_extent ... "

    def test_a_terminal_gets_colour_unless_capture_is_off(self):
        colored_run = (self.PLAIN + colored(GREEN, "ok") + "\n\ntest result: "
                       + colored(GREEN, "ok")
                       + ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
                         "finished in <T>s\n\n")
        plain_run = (self.PLAIN + "ok\n\ntest result: ok. 1 passed; 0 failed; 0 ignored; "
                     "0 measured; 0 filtered out; finished in <T>s\n\n")
        for args, env, expected in (([], XTERM, colored_run),
                                    (["--no-capture"], XTERM, plain_run),
                                    ([], clean_env(TERM="xterm-256color", VELK_TEST_NOCAPTURE="1"),
                                     plain_run),
                                    (["--color", "never"], XTERM, plain_run)):
            with self.subTest(args=args, env=env):
                self.assertOutput(run_on_terminal(SELFTEST, *args, env=env), expected)


class SequencesFromOldEntries(E2ETestCase):
    def test_padding_is_not_written(self):
        # vt100's reset is ESC [m SI followed by a 2 ms delay, which is not text.
        vt100 = clean_env(TERM="vt100")
        for quiet in (False, True):
            with self.subTest(quiet=quiet):
                result = run(SELFTEST, *(["-q"] if quiet else []), "--color", "always", env=vt100)
                self.assertNotIn(b"$<", result.stdout)
                self.assertOutput(result, selftest_report("ok\x1b[m\x0f", quiet))

    def test_a_reset_that_cannot_be_expanded_is_left_out(self):
        for term in ("tek4107", "tek4109", "tek4207-s", "tvi9065"):
            for quiet in (False, True):
                with self.subTest(term=term, quiet=quiet):
                    self.assertOutput(run(SELFTEST, *(["-q"] if quiet else []), "--color",
                                          "always", env=clean_env(TERM=term)),
                                      selftest_report("ok", quiet))


def run_with_open_pipe_on_stdin(program, *args, env):
    """As `run`, but standard input is a pipe whose writing end stays open, so that reading it
    would wait for ever; the run is bounded instead."""
    path = os.path.abspath(os.path.join(BIN_DIR, program))
    reader, writer = os.pipe()
    try:
        completed = subprocess.run([path, *args], env=env, stdin=reader, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE, timeout=BOUND)
    finally:
        os.close(reader)
        os.close(writer)
    return Result(completed.stdout, completed.stderr, completed.returncode)


class DatabaseLookup(E2ETestCase):
    """Where the entry is looked for, with an entry of our own compiled by ncurses' tic."""

    SOURCE = ("velk-test-term|terminal for the end-to-end tests,\n"
              "\tcolors#8, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, sgr0=\\E[0;10m,\n")
    COLORED = header(1) + ("test tests::patch_grid_uses_valid_convolution_extent ... "
                           "\x1b[32mok\x1b[0;10m\n\ntest result: \x1b[32mok\x1b[0;10m. 1 passed; "
                           "0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s\n\n")
    PLAIN = COLORED.replace("\x1b[32m", "").replace("\x1b[0;10m", "")

    def test_search_order(self):
        with tempfile.TemporaryDirectory() as folder:
            source = os.path.join(folder, "entry.src")
            with open(source, "w", encoding="ascii") as file:
                file.write(self.SOURCE)
            letter = os.path.join(folder, "letter")
            subprocess.run(["tic", "-o", letter, source], check=True, capture_output=True)
            self.assertTrue(os.path.isfile(os.path.join(letter, "v", "velk-test-term")))
            # The same entry under the hexadecimal name of its first character.
            hexadecimal = os.path.join(folder, "hex")
            os.makedirs(os.path.join(hexadecimal, "76"))
            shutil.copy(os.path.join(letter, "v", "velk-test-term"),
                        os.path.join(hexadecimal, "76"))
            home = os.path.join(folder, "home")
            shutil.copytree(letter, os.path.join(home, ".terminfo"))
            cases = [
                ({"TERMINFO": letter}, self.COLORED),
                ({"TERMINFO": hexadecimal}, self.COLORED),
                ({"TERMINFO_DIRS": f"/nonexistent:{hexadecimal}"}, self.COLORED),
                ({"HOME": home}, self.COLORED),
                # The home directory is searched only when TERMINFO_DIRS is not set; an empty
                # TERMINFO_DIRS stands for the system directory alone.
                ({"HOME": home, "TERMINFO_DIRS": ""}, self.PLAIN),
                ({"TERMINFO_DIRS": letter + ":"}, self.COLORED),
                ({}, self.PLAIN),
            ]
            for env, expected in cases:
                with self.subTest(env=env):
                    self.assertOutput(run(SELFTEST, "--color", "always",
                                          env=clean_env(TERM="velk-test-term", **env)), expected)


    def compile_entry(self, folder):
        source = os.path.join(folder, "entry.src")
        with open(source, "w", encoding="ascii") as file:
            file.write(self.SOURCE)
        database = os.path.join(folder, "db")
        subprocess.run(["tic", "-o", database, source], check=True, capture_output=True)
        return database

    def test_term_with_a_slash_names_no_entry(self):
        with tempfile.TemporaryDirectory() as folder:
            database = self.compile_entry(folder)
            # An entry that the value would reach from the database directory.
            nested = os.path.join(folder, "nested")
            os.makedirs(os.path.join(nested, "v"))
            shutil.copytree(os.path.join(database, "v"), os.path.join(nested, "v", "v"))
            cases = [
                ({"TERM": "v/velk-test-term", "TERMINFO": nested}, self.PLAIN),
                ({"TERM": "../db/v/velk-test-term", "TERMINFO": nested}, self.PLAIN),
                # As if no entry was found: the built-in entry under mintty.
                ({"TERM": "v/velk-test-term", "TERMINFO": nested, "MSYSCON": "mintty.exe"},
                 MINTTY_REPORT),
            ]
            for env, expected in cases:
                with self.subTest(env=env):
                    self.assertOutput(run(SELFTEST, "--color", "always", env=clean_env(**env)),
                                      expected)
        # Standard input is a pipe that never ends; it must not be read as an entry.
        for extra, expected in (({}, self.PLAIN), ({"MSYSCON": "mintty.exe"}, MINTTY_REPORT)):
            with self.subTest(stdin=True, extra=extra):
                self.assertOutput(
                    run_with_open_pipe_on_stdin(
                        SELFTEST, "--color", "always",
                        env=clean_env(TERM="../../../dev/stdin", **extra)),
                    expected)

    def test_fifo_at_the_entry_path_cannot_be_loaded(self):
        with tempfile.TemporaryDirectory() as folder:
            database = self.compile_entry(folder)
            fifos = os.path.join(folder, "fifos")
            os.makedirs(os.path.join(fifos, "v"))
            os.mkfifo(os.path.join(fifos, "v", "velk-test-term"))
            # The FIFO is the first path that exists: the search ends there, so the entry in the
            # next directory is not used, and under mintty the built-in entry is.
            for extra, expected in (({}, self.PLAIN), ({"MSYSCON": "mintty.exe"}, MINTTY_REPORT)):
                with self.subTest(extra=extra):
                    self.assertOutput(
                        run(SELFTEST, "--color", "always", timeout=BOUND,
                            env=clean_env(TERM="velk-test-term",
                                          TERMINFO_DIRS=f"{fifos}:{database}", **extra)),
                        expected)


class NoColor(E2ETestCase):
    def test_no_escape_byte(self):
        cases = [
            # No terminal without TERM, whatever is asked for.
            (["--color", "always"], clean_env()),
            (["--color", "always"], clean_env(MSYSCON="mintty.exe")),
            (["--color", "always"], clean_env(TERM="")),
            # A TERM that is not valid Unicode opens no terminal, not even the built-in entry.
            (["--color", "always"], clean_env(TERM=b"xterm\xff", MSYSCON="mintty.exe")),
            # Auto: standard output here is a pipe.
            ([], XTERM),
            (["--color", "auto"], XTERM),
            (["--color", "never"], XTERM),
            # A listing is never coloured.
            (["--color", "always", "--list"], XTERM),
        ]
        for args, env in cases:
            for extra in ([], ["-q"]):
                with self.subTest(args=args, env=env, extra=extra):
                    result = run(SELFTEST, *extra, *args, env=env)
                    self.assertEqual((result.stderr, result.status), (b"", 0))
                    self.assertIn(b"tests::patch_grid_uses_valid_convolution_extent" if "--list"
                                  in args else b"\ntest result: ok.", result.stdout)
                    self.assertNotIn(b"\x1b", result.stdout)


class BuiltInEntry(E2ETestCase):
    def test_mintty_without_a_database_entry(self):
        self.assertOutput(
            run(SELFTEST, "--color", "always",
                env=clean_env(TERM="nonexistent-term", MSYSCON="mintty.exe")),
            header(1) + "test tests::patch_grid_uses_valid_convolution_extent ... "
            + "\x1b[32mok\x1b[0m\n\ntest result: \x1b[32mok\x1b[0m"
            + ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in <T>s\n\n")

    def test_other_msyscon_values_give_no_colour(self):
        result = run(SELFTEST, "--color", "always",
                     env=clean_env(TERM="nonexistent-term", MSYSCON="mintty"))
        self.assertNotIn(b"\x1b", result.stdout)
        self.assertEqual(result.status, 0)


if __name__ == "__main__":
    unittest.main()
