"""velk_test: a check executable of the runner, run under the velk-ci supervisor as a Bazel test.

    load("@velk//bazel:velk_test.bzl", "velk_test")

    velk_test(
        name = "parser_checks",
        binary = ":parser_checks",   # a cc_binary that calls velk::run_registry
        shard_count = 4,
    )

velk-ci lists the binary's checks, runs the shard Bazel asks for (TEST_TOTAL_SHARDS,
TEST_SHARD_INDEX), survives checks that crash or hang, and writes the JUnit document Bazel keeps
as each shard's test.xml.
"""

_VELK_CI = Label("//:velk-ci")
_SCRIPT = Label("//bazel:velk_test.sh")

# The test's own variables an argument may name ("$TEST_UNDECLARED_OUTPUTS_DIR/trace.json"):
# Bazel would refuse such a "$" in args, so it is escaped here and velk_test.sh puts the values in
# when the test runs. Make variables ("$(location ...)") are left to Bazel.
_TEST_VARIABLES = [
    "TEST_TMPDIR",
    "TEST_UNDECLARED_OUTPUTS_DIR",
    "TEST_SRCDIR",
    "TEST_WORKSPACE",
    "TEST_TARGET",
    "TEST_SHARD_INDEX",
    "TEST_TOTAL_SHARDS",
]

def _escape_test_variables(argument):
    for name in _TEST_VARIABLES:
        # Already escaped as Bazel's message advises: taken as written.
        argument = argument.replace("$${%s}" % name, "${%s}" % name)
        argument = argument.replace("$$%s" % name, "$%s" % name)
        argument = argument.replace("${%s}" % name, "$${%s}" % name)
        argument = argument.replace("$%s" % name, "$$%s" % name)
    return argument

def velk_test(name, binary, shard_count = None, ci_args = [], args = [], data = [], **kwargs):
    """Declares an sh_test that runs `binary` under velk-ci.

    Args:
      name: the test target's name.
      binary: the label of the check executable.
      shard_count: the number of shards Bazel splits the checks into (None: one).
      ci_args: options for velk-ci, such as ["--timeout", "60"]; "$TEST_TMPDIR",
        "$TEST_UNDECLARED_OUTPUTS_DIR" and Bazel's other test variables are replaced by their
        values when the test runs.
      args: arguments for the check executable: filters and its own options (the same
        variables are replaced).
      data: further files the checks read at run time.
      **kwargs: any other attribute of a test (size, timeout, tags, env, ...).
    """
    native.sh_test(
        name = name,
        srcs = [_SCRIPT],
        data = [_VELK_CI, binary] + data,
        args = ["$(rootpath %s)" % _VELK_CI, "$(rootpath %s)" % binary] +
               [_escape_test_variables(a) for a in ci_args] + ["--"] +
               [_escape_test_variables(a) for a in args],
        shard_count = shard_count,
        **kwargs
    )
