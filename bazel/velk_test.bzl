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

def velk_test(name, binary, shard_count = None, ci_args = [], args = [], data = [], **kwargs):
    """Declares an sh_test that runs `binary` under velk-ci.

    Args:
      name: the test target's name.
      binary: the label of the check executable.
      shard_count: the number of shards Bazel splits the checks into (None: one).
      ci_args: options for velk-ci, such as ["--timeout", "60"].
      args: arguments for the check executable: filters and its own options.
      data: further files the checks read at run time.
      **kwargs: any other attribute of a test (size, timeout, tags, env, ...).
    """
    native.sh_test(
        name = name,
        srcs = [_SCRIPT],
        data = [_VELK_CI, binary] + data,
        args = ["$(rootpath %s)" % _VELK_CI, "$(rootpath %s)" % binary] + ci_args + ["--"] + args,
        shard_count = shard_count,
        **kwargs
    )
