"""The repositories the runner needs besides this one. A WORKSPACE that brings in velk declares
them once, after velk itself:

    local_repository(name = "velk", path = "...")

    load("@velk//bazel:repositories.bzl", "velk_dependencies")

    velk_dependencies()
"""

# Backtraces name functions and source lines through libbacktrace, which GCC ships with its
# runtime (Debian's libgcc-12-dev), in a private folder only the compiler knows. The compiler
# Bazel's own C++ toolchain uses is asked for it (CC, else gcc, as Bazel picks it); clang
# finds GCC's copy the same way. Without it the runner builds all the same, and backtraces show
# the names in the dynamic symbol table only.
#
# The archive and its header are linked into the repository, not read from their folder by the
# build: the build itself stays within the workspace and its repositories, and works offline.

_FOUND = """\
# libbacktrace as the compiler at {compiler} ships it.
cc_library(
    name = "libbacktrace",
    srcs = ["libbacktrace.a"],
    # Only backtrace.h, not the rest of GCC's private include folder, whose intrinsics headers
    # would shadow clang's.
    hdrs = ["include/backtrace.h"],
    includes = ["include"],
    visibility = ["//visibility:public"],
)
"""

_MISSING = """\
# No libbacktrace beside the compiler ({compiler}): backtraces show exported names only.
cc_library(
    name = "libbacktrace",
    visibility = ["//visibility:public"],
)
"""

def _compiler(ctx):
    name = ctx.os.environ.get("CC")
    if name:
        return ctx.path(name) if "/" in name else ctx.which(name)
    return ctx.which("gcc") or ctx.which("cc")

def _compiler_file(ctx, compiler, name):
    """The path of `name` among the compiler's own files, or None."""
    result = ctx.execute([compiler, "-print-file-name=" + name])
    path = result.stdout.strip()

    # An unknown name is printed back as given.
    if result.return_code != 0 or not path.startswith("/"):
        return None
    path = ctx.path(path)
    return path if path.exists else None

def _libbacktrace_impl(ctx):
    compiler = _compiler(ctx)
    archive = _compiler_file(ctx, compiler, "libbacktrace.a") if compiler else None
    header = _compiler_file(ctx, compiler, "include/backtrace.h") if compiler else None
    if archive and header:
        ctx.symlink(archive, "libbacktrace.a")
        ctx.symlink(header, "include/backtrace.h")
        ctx.file("BUILD.bazel", _FOUND.format(compiler = compiler))
        defines = ["VELK_HAVE_LIBBACKTRACE=1"]
    else:
        ctx.file("BUILD.bazel", _MISSING.format(compiler = compiler or "none found"))
        defines = []

    # The define belongs to the runner's own sources only, not to every library that depends on
    # this one (a cc_library's `defines` would reach a user's code): BUILD.bazel loads it.
    ctx.file("defs.bzl", "LIBBACKTRACE_DEFINES = %r\n" % defines)

velk_libbacktrace = repository_rule(
    implementation = _libbacktrace_impl,
    environ = ["CC", "PATH"],
    local = True,
)

def velk_dependencies():
    """Declares the repositories velk's BUILD.bazel names, those not declared already."""
    if not native.existing_rule("velk_libbacktrace"):
        velk_libbacktrace(name = "velk_libbacktrace")
