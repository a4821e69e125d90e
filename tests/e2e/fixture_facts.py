"""What the fixture executables are known to print, independent of the program under test: the
fixture suite's checks with the result each has, their fault reports and failure messages, and
the output fixture's printing checks.

Fault reports name source positions. Rather than copying numbers out of a run, they are looked up
in the fixture sources (harness.source_position), so moving a line in a fixture cannot make the
expected texts drift.
"""

from harness import call_site, fault_report, source_position

OUTPUT = "velk-fixture-output"

SUITE_SOURCE = "fixtures/fixture_suite.cpp"
OUTPUT_SOURCE = "fixtures/output_suite.cpp"
MODELS_SOURCE = "crates/velk-models/src/lib.cpp"

STATUS_ONE = ("the test returned a termination value with a non-zero status code (1) which "
              "indicates a failure")

WRONG_MESSAGE = ('panic did not contain expected string\n'
                 '      panic message: "attempt to multiply with overflow"\n'
                 ' expected substring: "zero"')

# The escape check's name holds a quote, a backslash, a tab, an escape byte and a two-byte
# character; console reports show names as they are.
ESCAPE_NAME = 'fixture::escape "q" \\\t\x1b \u00e9/'
# The same name as the fixture source spells it.
ESCAPE_NAME_IN_SOURCE = r'fixture::escape \"q\" \\\t\x1b \xC3\xA9/'
DOC_NAME = "src/lib.cpp - SiglipVisionConfig (line 12)"

# The fixture suite's entries in registry order, the benchmark last: (name, mode the console
# report shows after the name, result word) in a run with default options, where the benchmark
# runs once as a check.
SUITE_RESULTS = [
    ("fixture::passes", "", "ok"),
    ("fixture::prints_then_passes", "", "ok"),
    ("fixture::fails_equality", "", "FAILED"),
    ("fixture::fails_with_message", "", "FAILED"),
    ("fixture::divides_by_zero", "", "FAILED"),
    ("fixture::power_overflows", "", "FAILED"),
    ("fixture::returns_status_one", "", "FAILED"),
    ("fixture::ignored", "", "ignored"),
    ("fixture::ignored_slow", "", "ignored, slow"),
    ("fixture::should_abort", "should panic", "ok"),
    ("fixture::should_abort_overflow", "should panic", "ok"),
    ("fixture::should_abort_wrong_message", "should panic", "FAILED"),
    ("fixture::should_abort_but_passes", "should panic", "FAILED"),
    ("fixture::child_thread_prints", "", "ok"),
    ("fixture::invalid_utf8_then_fails", "", "FAILED"),
    ("fixture::sleeps_150ms", "", "ok"),
    ("fixture::integration_passes", "", "ok"),
    (ESCAPE_NAME, "", "ok"),
    (DOC_NAME, "compile", "ok"),
    ("fixture::bench_sum", "", "ok"),
]

SUITE_NAMES = [name for name, _, _ in SUITE_RESULTS]

# Where velk_models aborts on an overflowing multiplication, for every check that makes one.
OVERFLOW_AT = call_site(MODELS_SOURCE, 'velk::abort("attempt to multiply with overflow")')


def registered_at(name, path=SUITE_SOURCE, register="check"):
    """(path, line, column) where the entry `name` was registered; the fixtures register without
    a declared span."""
    spelled = ESCAPE_NAME_IN_SOURCE if name == ESCAPE_NAME else name
    return source_position(path, f'{register}("{spelled}"')


def suite_locations():
    """The fault locations of the fixture suite, by the check that aborts there."""
    return {
        "fixture::fails_equality": call_site(SUITE_SOURCE, "velk::assert_eq(2 + 2, 5);"),
        "fixture::fails_with_message": call_site(SUITE_SOURCE,
                                                 'velk::assert_eq(2 + 2, 5, "sums differ")'),
        "fixture::divides_by_zero": call_site(SUITE_SOURCE, "velk_models::checked_div(384, 0)"),
        "fixture::power_overflows": OVERFLOW_AT,
        "fixture::returns_status_one": call_site(SUITE_SOURCE,
                                                 'check("fixture::returns_status_one"'),
        "fixture::should_abort": call_site(SUITE_SOURCE, 'velk::abort("boom")'),
        "fixture::should_abort_overflow": OVERFLOW_AT,
        "fixture::should_abort_wrong_message": OVERFLOW_AT,
        "fixture::should_abort_but_passes": call_site(SUITE_SOURCE,
                                                      'check("fixture::should_abort_but_passes"'),
        "fixture::invalid_utf8_then_fails": call_site(SUITE_SOURCE,
                                                      'velk::abort("after invalid bytes")'),
    }


# The fixture suite's checks that abort, in registry order, with their abort messages.
SUITE_ABORTS = [
    ("fixture::fails_equality", "assertion `left == right` failed\n  left: 4\n right: 5"),
    ("fixture::fails_with_message",
     "assertion `left == right` failed: sums differ\n  left: 4\n right: 5"),
    ("fixture::divides_by_zero", "attempt to divide by zero"),
    ("fixture::power_overflows", "attempt to multiply with overflow"),
    ("fixture::returns_status_one", STATUS_ONE),
    ("fixture::should_abort", "boom"),
    ("fixture::should_abort_overflow", "attempt to multiply with overflow"),
    ("fixture::should_abort_wrong_message", "attempt to multiply with overflow"),
    ("fixture::invalid_utf8_then_fails", "after invalid bytes"),
]


def suite_fault_reports(first_fault="fixture::fails_equality"):
    """The fault report of every aborting check, by check. `first_fault` names the check whose
    report is the first of the process and so carries the hint (None: no report carries it)."""
    at = suite_locations()
    return {name: fault_report(name, at[name], message, hint=name == first_fault)
            for name, message in SUITE_ABORTS}


def suite_captured_output(first_fault="fixture::fails_equality"):
    """The fixture suite's captured output, as text with invalid UTF-8 replaced, of every check
    that prints or aborts, when capture is on."""
    captured = suite_fault_reports(first_fault)
    captured["fixture::prints_then_passes"] = "via cout\nvia cerr\nvia printf\n"
    captured["fixture::child_thread_prints"] = "from child thread\n"
    captured["fixture::invalid_utf8_then_fails"] = ("a\ufffdb\n" +
                                                    captured["fixture::invalid_utf8_then_fails"])
    return captured


def but_passes_message():
    """The expected-abort failure of fixture::should_abort_but_passes: its registered position."""
    return "test did not panic as expected at {}:{}:{}".format(
        *registered_at("fixture::should_abort_but_passes"))


# The filter that selects the output fixture's printing checks, and what they print, in registry
# order, as raw bytes.
OUTPUT_FILTER = "output::"
OUTPUT_PRINTS = [
    ("output::cdata_end", b"a]]>b\n]]>]]>"),
    ("output::processing_instruction", b'<?xml version="1.0"?>\n<<??'),
    ("output::line_feeds", b"\nfirst\n\n\nlast\n"),
    ("output::control_bytes", b"\x1b[31mred\x1b[0m \x01|\x7f|\x0c"),
    ("output::invalid_utf8", b"x\xffy\xc3(z\xed\xa0\x80.\xe2\x82"),
    ("output::markup", b"<b>&amp;</b> \"q\" 'a'\t\xc3\xa9 \xf0\x9f\x99\x82"),
    ("output::carriage_return", b"a\r\nb\rc"),
    ("output::cdata_open_then_line_feed", b"x<![CDATA[\ny"),
]


def output_report(name, first=False):
    """The fault report that follows an output fixture check's print: it returns status 1."""
    where = call_site(OUTPUT_SOURCE, f'check("{name}"')
    return fault_report(name, where, STATUS_ONE, hint=first)
