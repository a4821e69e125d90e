"""What the console reports (detailed and terse) show of a run: the header, the result lines, the
captured-output sections and the summary, and the failures section's entries for the fixture
suite, whose facts come from fixture_facts."""

from fixture_facts import SUITE_RESULTS, WRONG_MESSAGE, but_passes_message, suite_captured_output


def head(name: str, mode: str = "") -> str:
    """The line head of a check in the detailed report."""
    return f"test {name} - {mode} ... " if mode else f"test {name} ... "


def result_line(name: str) -> str:
    """A fixture suite check's line in the detailed report of a run with default options."""
    for candidate, mode, word in SUITE_RESULTS:
        if candidate == name:
            return head(name, mode) + word
    raise KeyError(name)


def failure_outputs(hint_in: str = "fixture::fails_equality") -> dict:
    """The output the failures section shows for each failing check of the fixture suite, by
    name, in the order the checks fail with one thread. The first fault report of the process
    carries the backtrace hint: `hint_in` names the check whose report that is (None: none of
    these)."""
    captured = suite_captured_output(first_fault=hint_in)
    # A failure with a message gets "note: {message}" appended to its captured output, with no
    # line feed after it.
    notes = {"fixture::should_abort_wrong_message": WRONG_MESSAGE,
             "fixture::should_abort_but_passes": but_passes_message()}
    return {name: captured.get(name, "") + (f"note: {notes[name]}" if name in notes else "")
            for name, _, word in SUITE_RESULTS if word == "FAILED"}


def block(name: str, output: str) -> str:
    return f"---- {name} stdout ----\n{output}\n"


def section(title: str, entries: list) -> str:
    """A captured-output section over (name, output) entries in arrival order."""
    blocks = "".join(block(name, output) for name, output in entries if output)
    names = "".join(f"    {name}\n" for name in entries_names(entries))
    return f"\n{title}:\n" + ("\n" + blocks if blocks else "") + f"\n{title}:\n" + names


def entries_names(entries):
    # Byte-wise order of the UTF-8 names.
    return sorted((name for name, _ in entries), key=lambda name: name.encode())


def summary(passed, failed, ignored, filtered_out, measured=0) -> str:
    word = "ok" if failed == 0 else "FAILED"
    return (f"\ntest result: {word}. {passed} passed; {failed} failed; {ignored} ignored; "
            f"{measured} measured; {filtered_out} filtered out; finished in <T>s\n\n")


def header(count: int, seed=None) -> str:
    noun = "test" if count == 1 else "tests"
    note = f" (shuffle seed: {seed})" if seed is not None else ""
    return f"\nrunning {count} {noun}{note}\n"
