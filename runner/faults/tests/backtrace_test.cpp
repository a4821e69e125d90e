/*
 * Checks on hand-written stacks which frames a short backtrace keeps, how the generated functions
 * of check bodies are renamed and how frames are laid out as text; one test captures a real stack
 * instead. Stacks are lists of frames, innermost first, mostly joined by stack() from shared
 * parts: the reporting frames, the frames of the case and those below a body. The trimming and
 * table-row tests compare function names only, through names(), while the layout tests compare the
 * text with its files and lines. The real capture is built only with VELK_HAVE_LIBBACKTRACE, and
 * capture_here() must run before the line it records in a global is read.
 */
#include "runner/faults/backtrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace velk {
namespace {

using Frames = std::vector<BacktraceFrame>;

// Drops files and lines, so a comparison through this says nothing about them.
std::vector<std::string> names(const Frames& frames) {
  std::vector<std::string> result;
  for (const BacktraceFrame& frame : frames) result.push_back(frame.function);
  return result;
}

// A frame named from the symbol tables only: no line table covers it.
BacktraceFrame symbol(std::string name) { return {std::move(name), "", 0}; }

// The frames that a fault report composes itself with, as a build with line tables names them.
const Frames kReporting = {
    {"velk::(anonymous namespace)::collect_frames(std::vector<velk::BacktraceFrame>&)",
     "runner/faults/backtrace.cpp", 158},
    {"velk::current_stack()", "runner/faults/backtrace.cpp", 210},
    {"velk::capture_backtrace[abi:cxx11](velk::BacktraceStyle)", "runner/faults/backtrace.cpp",
     258},
    {"compose_report", "runner/faults/abort.cpp", 52},
    {"velk::write_fault_report(std::basic_string_view<char, std::char_traits<char> >, "
     "std::basic_string_view<char, std::char_traits<char> >, bool)",
     "runner/faults/abort.cpp", 138},
};

// Kept apart from kReporting because it is the first frame a short backtrace shows, where the
// frames before it are dropped. Cases put it at the head of their own part and expect its name
// first.
const BacktraceFrame kAbort = {
    "velk::abort(std::basic_string_view<char, std::char_traits<char> >, velk::SourceLocation)",
    "runner/faults/abort.cpp", 150};

// What lies between a check's body and the runner on a check thread, down to the thread's start.
const Frames kBelowBody = {
    {"invoke_body<(anonymous namespace)::registry()::<lambda()> >", "include/velk/check_registry.h",
     75},
    {"operator()", "include/velk/check_registry.h", 89},
    {"__invoke_impl<std::optional<std::string>, velk::check<...>::<lambda()>&>",
     "/usr/include/c++/12/bits/invoke.h", 61},
    {"std::_Function_handler<std::optional<std::string> (), velk::check<...>::{lambda()#1}>::"
     "_M_invoke(std::_Any_data const&)",
     "/usr/include/c++/12/bits/std_function.h", 291},
    {"operator()", "runner/run/check_execution.cpp", 53},
    {"run_guarded<velk::execute_check(const CheckJob&, CaptureBuffer*)::<lambda()> >",
     "runner/run/check_execution.cpp", 20},
    {"velk::execute_check(velk::CheckJob const&, velk::CaptureBuffer*)",
     "runner/run/check_execution.cpp", 48},
    {"velk::(anonymous namespace)::run_on_check_thread(void*)", "runner/run/run_checks.cpp", 79},
    {"start_thread", "./nptl/pthread_create.c", 442},
    {"clone3", "../sysdeps/unix/sysv/linux/x86_64/clone3.S", 81},
    {"<unknown>", "", 0},
};

// Joins the parts in the order given, so the innermost part must come first. The result holds
// copies, and the shared parts stay as they are for the next case.
Frames stack(std::initializer_list<Frames> parts) {
  Frames all;
  for (const Frames& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One stack, innermost frame first, and the function names that must be left of it, in the same
// order. The label is printed when the two differ.
struct ShortCase {
  const char* label;
  Frames stack;
  std::vector<std::string> shown;
};

// The cases differ in where the shown part begins and ends. It begins at the abort, or below
// __cxa_throw when an exception ended the check. It ends before invoke_body, before the
// std::function handler when only symbols are known, before __invoke_impl on a started thread,
// after main on the main thread, or at the end of the stack.
std::vector<ShortCase> short_cases() {
  // Named because the first case takes its expected names from entries 1 and 2, so a frame
  // inserted here shifts those. The last entry shares the name operator() with two frames of
  // kBelowBody; expecting that name just once shows that the cut falls right after the body.
  const Frames assertion = {
      kAbort,
      {"velk::detail::fail_comparison(std::basic_string_view<char, std::char_traits<char> >, "
       "std::basic_string_view<char, std::char_traits<char> >, std::string const&, std::string "
       "const&, velk::SourceLocation const&)",
       "runner/assertions/assertions.cpp", 15},
      {"void velk::assert_eq<int, int>(int const&, int const&, velk::SourceLocation)",
       "include/velk/assertions.h", 24},
      {"operator()", "fixtures/fixture_suite.cpp", 35},
  };
  // In the first case 5 reporting frames, 4 of the assertion and 11 below the body make 20, of
  // which entries 5 to 8 are shown. The failure-text case starts kBelowBody at entry 5,
  // run_guarded, so its stack has neither an abort nor a body and nothing may be shown.
  return {
      {"an assertion in a check's body",
       stack({kReporting, assertion, kBelowBody}),
       {kAbort.function, assertion[1].function, assertion[2].function, "operator()"}},
      {"without debug information: symbol names only, inlined frames gone",
       {
           symbol(
               "velk::(anonymous namespace)::collect_frames(std::vector<velk::BacktraceFrame>&)"),
           symbol("velk::capture_backtrace[abi:cxx11](velk::BacktraceStyle)"),
           symbol("velk::write_fault_report(std::basic_string_view<char, std::char_traits<char> >, "
                  "std::basic_string_view<char, std::char_traits<char> >, bool)"),
           symbol(kAbort.function),
           symbol("tests::patch_grid_uses_valid_convolution_extent()"),
           symbol("std::_Function_handler<std::optional<std::string> (), velk::check<void "
                  "(*)()>(...)::"
                  "{lambda()#1}>::_M_invoke(std::_Any_data const&)"),
           symbol("velk::execute_check(velk::CheckJob const&, velk::CaptureBuffer*)"),
           symbol("velk::(anonymous namespace)::run_on_check_thread(void*)"),
           symbol("<unknown>"),
           symbol("<unknown>"),
       },
       {kAbort.function, "tests::patch_grid_uses_valid_convolution_extent()"}},
      {"an exception that leaves a noexcept function, reported by the terminate handler",
       stack({{{"velk::(anonymous namespace)::collect_frames(std::vector<velk::BacktraceFrame>&)",
                "runner/faults/backtrace.cpp", 158},
               {"compose_report", "runner/faults/abort.cpp", 52},
               {"end_uncatchable", "runner/faults/abort.cpp", 107},
               {"velk::(anonymous namespace)::on_terminate()", "runner/faults/abort.cpp", 125},
               symbol("__cxxabiv1::__terminate(void (*)())"),
               symbol("std::terminate()"),
               symbol("__cxa_call_terminate"),
               symbol("__gxx_personality_v0"),
               symbol("<unknown>"),
               symbol("_Unwind_RaiseException"),
               symbol("__cxa_throw"),
               {"throw_plain", "fixtures/fault_suite.cpp", 23},
               {"(anonymous namespace)::leaves_noexcept()", "fixtures/fault_suite.cpp", 25},
               {"operator()", "fixtures/fault_suite.cpp", 49}},
              kBelowBody}),
       {"throw_plain", "(anonymous namespace)::leaves_noexcept()", "operator()"}},
      {"an abort on a thread that a check started",
       stack(
           {kReporting,
            {kAbort,
             {"operator()", "fixtures/fault_suite.cpp", 31},
             {"__invoke_impl<void, child_thread_aborts()::<lambda()> >",
              "/usr/include/c++/12/bits/invoke.h", 61},
             symbol(
                 "std::thread::_State_impl<std::thread::_Invoker<std::tuple<(anonymous namespace)::"
                 "child_thread_aborts()::{lambda()#1}> > >::_M_run()"),
             symbol("execute_native_thread_routine"),
             {"velk::(anonymous namespace)::start_in_check_context(void*)",
              "runner/faults/check_context.cpp", 30},
             {"start_thread", "./nptl/pthread_create.c", 442},
             symbol("<unknown>")}}),
       {kAbort.function, "operator()"}},
      {"a malformed setting on the main thread: down to main",
       stack({kReporting,
              {kAbort,
               {"velk::read_thread_count_variable(velk::Environment const&)",
                "runner/cli/environment_settings.cpp", 97},
               {"velk::run_registry(int, char**, std::span<velk::CheckEntry const, "
                "18446744073709551615ul>)",
                "runner/entry/run_registry.cpp", 152},
               {"main", "crates/velk-models/src/main.cpp", 5},
               symbol("<unknown>"),
               symbol("__libc_start_main"),
               symbol("_start")}}),
       {kAbort.function, "velk::read_thread_count_variable(velk::Environment const&)",
        "velk::run_registry(int, char**, std::span<velk::CheckEntry const, "
        "18446744073709551615ul>)",
        "main"}},
      {"a failure text, reported by the runner itself: nothing of the body is left",
       stack({kReporting, {kBelowBody.begin() + 5, kBelowBody.end()}}),
       {}},
      {"no runner frame at all: everything below the abort",
       stack({kReporting, {kAbort, {"f()", "a.cpp", 1}, {"g()", "a.cpp", 2}}}),
       {kAbort.function, "f()", "g()"}},
  };
}

TEST(ShortBacktrace, ShowsTheFramesFromTheAbortToTheBody) {
  for (const ShortCase& c : short_cases()) {
    // The vectors must be equal in length and order, so a frame too many fails as surely as one
    // missing.
    EXPECT_EQ(names(short_backtrace_frames(c.stack)), c.shown) << c.label;
  }
}

// A table row's body is the lambda the table's runner calls, inlined or not; a lambda called from
// anywhere else keeps its name.
TEST(NameCheckBodies, NamesTheLambdaATableRunsForARowAfterTheRow) {
  // Takes the stack by value, since name_check_bodies renames the frames in place.
  const auto renamed = [](std::vector<BacktraceFrame> stack) {
    name_check_bodies(stack, "cases::dates::last");
    return names(stack);
  };
  // The table's runner. What counts is the frame just before it, the one it called; its own name
  // must come through unchanged although it contains the lambda's.
  const std::string runner =
      "velk::detail::ValueCases<int [3], velk_cases_14::{lambda(int)#1}>::run(void const*, "
      "unsigned long, velk::detail::BodyOutcome&)";
  // Inlined, the lambda is only operator(), and the runner after it is what tells it for a row's
  // body.
  EXPECT_EQ(renamed({symbol("velk::abort()"), symbol("operator()"), symbol(runner)}),
            (std::vector<std::string>{"velk::abort()", "cases::dates::last", runner}));
  // Not inlined, the lambda carries its full symbol name, which is replaced as a whole.
  EXPECT_EQ(
      renamed({symbol("velk_cases_14::{lambda(int)#1}::operator()(int) const"), symbol(runner)}),
      (std::vector<std::string>{"cases::dates::last", runner}));
  // A plain function called by the runner is no lambda and keeps its name.
  EXPECT_EQ(renamed({symbol("helper()"), symbol(runner)}),
            (std::vector<std::string>{"helper()", runner}));
  // The same operator() as in the first stack, but called from std::function, so it stays.
  EXPECT_EQ(renamed({symbol("operator()"), symbol("std::function<void ()>::operator()() const")}),
            (std::vector<std::string>{"operator()", "std::function<void ()>::operator()() const"}));
}

// The functions that declarations generate for check bodies, as debug information and symbol
// tables name them, become the check's name; nothing else changes.
TEST(NameCheckBody, ReplacesOnlyTheGeneratedNameOfABody) {
  // The parameter list and template arguments go with the generated name, while a lambda inside
  // the body keeps its suffix. Left alone are a prefix without a number, a number followed by more
  // of an identifier, and a generated name that does not start the text.
  const std::pair<const char*, const char*> cases[] = {
      {"velk_check_3()", "m::c"},
      {"velk_check_3", "m::c"},
      {"velk_bench_12(velk::Bencher&)", "m::c"},
      {"velk_check_7(Counter&)", "m::c"},
      {"velk_check_7<std::vector<int> >()", "m::c"},
      {"velk_check_3()::{lambda()#1}::operator()() const",
       "m::c::{lambda()#1}::operator()() const"},
      {"velk_check_()", "velk_check_()"},
      {"velk_check_3_helper()", "velk_check_3_helper()"},
      {"velk::abort(std::basic_string_view<char>)", "velk::abort(std::basic_string_view<char>)"},
      {"with_fixture<Counter, velk_check_6>", "with_fixture<Counter, velk_check_6>"},
  };
  for (const auto& [function, shown] : cases) {
    EXPECT_EQ(name_check_body(function, "m::c"), shown) << function;
  }
}

TEST(FormatBacktrace, FullShowsEveryFrameWithItsLine) {
  Frames frames;
  // Eleven frames, so that the last index, 10, has two digits and shows the alignment: indexes are
  // padded to four columns. Frame i is on line i + 1.
  for (int i = 0; i < 11; ++i) frames.push_back({"f" + std::to_string(i) + "()", "a.cpp", i + 1});
  frames[1].file.clear();  // no line table for this one
  const std::string text = format_backtrace(frames, BacktraceStyle::Full);
  // Frame 1 still has line number 2, but with no file its "at" line must be left out, and the
  // numbering goes on with 2.
  EXPECT_TRUE(
      text.starts_with("stack backtrace:\n"
                       "   0: f0()\n"
                       "             at a.cpp:1\n"
                       "   1: f1()\n"
                       "   2: f2()\n"
                       "             at a.cpp:3\n"))
      << text;
  EXPECT_TRUE(
      text.ends_with("   9: f9()\n"
                     "             at a.cpp:10\n"
                     "  10: f10()\n"
                     "             at a.cpp:11\n"))
      << text;
}

TEST(FormatBacktrace, ShortNumbersTheShownFramesAndEndsWithTheNote) {
  // In this stack the abort is entry 5 and the body entry 6. The short form must number them 0 and
  // 1, counting only what it shows.
  const Frames frames = stack({kReporting, {kAbort, {"operator()", "checks.cpp", 7}}, kBelowBody});
  EXPECT_EQ(format_backtrace(frames, BacktraceStyle::Short),
            "stack backtrace:\n"
            "   0: " +
                kAbort.function +
                "\n"
                "             at runner/faults/abort.cpp:150\n"
                "   1: operator()\n"
                "             at checks.cpp:7\n"
                "note: Some details are omitted, run with `VELK_BACKTRACE=full` for a verbose "
                "backtrace.\n");
}

#if VELK_HAVE_LIBBACKTRACE
// The line of the current_stack() call in capture_here(), 0 until that has run.
int g_capture_line = 0;

[[gnu::noinline]] Frames capture_here() {
  // The call must stay on the very next line: a line put between the two would make the recorded
  // number wrong and fail the test.
  g_capture_line = __LINE__ + 1;
  Frames frames = current_stack();
  asm volatile("");  // keeps the call from becoming a tail call
  return frames;
}

// This test's own frame is named in full (it is not inlined, so its symbol names it) and carries
// the line of the call, from the line tables that every build carries.
TEST(CurrentStack, NamesOwnFunctionsWithFileAndLine) {
  const Frames frames = capture_here();
  // The search goes from the innermost frame outwards, because the capture's own functions may
  // come before this one.
  const auto own = std::find_if(frames.begin(), frames.end(), [](const BacktraceFrame& frame) {
    return frame.function.find("capture_here") != std::string::npos;
  });
  // Leaves the test when the frame is missing, as the lines below dereference the iterator.
  ASSERT_NE(own, frames.end()) << format_backtrace(frames, BacktraceStyle::Full);
  EXPECT_EQ(own->function, "velk::(anonymous namespace)::capture_here()");
  // Only the end is compared, since the path in front of it depends on how the file was given to
  // the compiler.
  EXPECT_TRUE(own->file.ends_with("runner/faults/tests/backtrace_test.cpp")) << own->file;
  EXPECT_EQ(own->line, g_capture_line);
  // The frames inside the capture must all have names. Callers further out are not checked, as
  // some may lie in code without symbols.
  for (auto frame = frames.begin(); frame != own; ++frame) {
    EXPECT_NE(frame->function, "<unknown>") << format_backtrace(frames, BacktraceStyle::Full);
  }
}
#endif

}  // namespace
}  // namespace velk
