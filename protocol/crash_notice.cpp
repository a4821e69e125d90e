#include "protocol/crash_notice.h"

#include "protocol/thread_head.h"

namespace velk::ci {
namespace {

constexpr std::string_view kCrashed = ") crashed with signal ";
constexpr std::string_view kExit = "error: the process was ended by ";
constexpr std::string_view kWhile = " while tests were running";
constexpr std::string_view kError = "error: ";
constexpr std::string_view kCalledBy = " was called on a thread of test ";

template <typename Fn>
void for_each_line(std::string_view text, Fn fn) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    fn(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

// Read from the right: a check's name may hold "' (" itself, the thread id and signal may not.
std::optional<CrashNotice> crash_notice(std::string_view line) {
  const std::size_t crashed = line.rfind(kCrashed);
  if (crashed == std::string_view::npos) return std::nullopt;
  const std::optional<std::string_view> thread = thread_named_before(line, crashed);
  if (!thread) return std::nullopt;
  std::string_view rest = line.substr(crashed + kCrashed.size());
  const std::size_t space = rest.find(" (");
  if (space == std::string_view::npos || !rest.ends_with(')')) return std::nullopt;
  return CrashNotice{std::string(*thread), std::string(rest.substr(0, space)),
                     std::string(rest.substr(space + 2, rest.size() - space - 3))};
}

// The caller's line, which the runner writes right after the exit() line and for the same
// call; the name is the rest of the line.
std::optional<std::string_view> exit_caller(std::string_view line, std::string_view call) {
  for (const std::string_view part : {kError, call, kCalledBy}) {
    if (!line.starts_with(part)) return std::nullopt;
    line.remove_prefix(part.size());
  }
  return line;
}

}  // namespace

std::vector<CrashNotice> find_crash_notices(std::string_view stderr_text) {
  std::vector<CrashNotice> notices;
  for_each_line(stderr_text, [&](std::string_view line) {
    if (auto notice = crash_notice(line)) notices.push_back(std::move(*notice));
  });
  return notices;
}

std::optional<ExitNotice> find_exit_notice(std::string_view stderr_text) {
  std::optional<ExitNotice> found;
  bool after_exit_line = false;
  for_each_line(stderr_text, [&](std::string_view line) {
    if (after_exit_line) {
      after_exit_line = false;
      if (const std::optional<std::string_view> caller = exit_caller(line, found->call)) {
        found->caller = std::string(*caller);
      }
      return;
    }
    if (found || !line.starts_with(kExit)) return;
    const std::size_t during = line.find(kWhile);
    if (during == std::string_view::npos) return;
    ExitNotice notice{
        std::string(line.substr(kExit.size(), during - kExit.size())), {}, std::nullopt};
    std::string_view names = line.substr(during + kWhile.size());
    if (names.starts_with(": ")) {
      names.remove_prefix(2);
      // Names are joined with ", "; a name holding ", " itself would be split here, and is then
      // simply not found among the running checks, which makes every running check a suspect.
      while (true) {
        const std::size_t comma = names.find(", ");
        notice.running.emplace_back(names.substr(0, comma));
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 2);
      }
    }
    found = std::move(notice);
    after_exit_line = true;
  });
  return found;
}

}  // namespace velk::ci
