#include "runner/run/hang_report.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runner/faults/backtrace.h"
#include "runner/platform/stack_sample.h"
#include "text/environment.h"

namespace velk {
namespace {

constexpr std::string_view kVariable = "VELK_HANG_REPORT_FD";

}  // namespace

// The checks running now, linked through their watches. Check threads add and remove themselves;
// the reporter reads the list under the same lock, so a thread it samples cannot leave (and end)
// meanwhile.
struct HangWatchList {
  std::mutex mutex;
  HangWatch* first = nullptr;
  HangWatch* last = nullptr;

  void add(HangWatch& watch) {
    watch.previous_ = last;
    (last != nullptr ? last->next_ : first) = &watch;
    last = &watch;
  }
  void remove(HangWatch& watch) {
    (watch.previous_ != nullptr ? watch.previous_->next_ : first) = watch.next_;
    (watch.next_ != nullptr ? watch.next_->previous_ : last) = watch.previous_;
  }
  template <class Fn>
  void for_each(Fn fn) const {
    for (const HangWatch* watch = first; watch != nullptr; watch = watch->next_) fn(*watch);
  }
};

namespace {

HangWatchList& watched() {
  // Never destroyed: check threads left running may still leave it while the process exits.
  static HangWatchList* const list = new HangWatchList;
  return *list;
}

std::atomic<bool> g_reporting{false};

// The descriptor the supervisor named, or nothing when it named none this process can use.
std::optional<int> requested_descriptor() {
  const std::optional<std::string> value = process_variable(kVariable);
  if (!value) return std::nullopt;
  const std::string_view text(*value);
  int fd = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), fd);
  if (error != std::errc() || end != text.data() + text.size() || fd < 3) return std::nullopt;
  const int flags = ::fcntl(fd, F_GETFD);
  // Processes that checks start must not hold the supervisor's socket open.
  if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) return std::nullopt;
  return fd;
}

// What a check has printed so far: the lock is tried for a while, never waited on, since the
// check may hold it for as long as it hangs.
std::string output_so_far(CheckContext& context) {
  CaptureBuffer* buffer = context.capture();
  if (buffer == nullptr) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (std::optional<std::string> copy = buffer->try_copy()) return std::move(*copy);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

// The sampled stack of check `check_name` as fault reports show it: without the frames they leave
// out and, where the sample still holds them, without the handler's frames above the signal's
// return path.
std::string stack_text(const std::vector<std::uintptr_t>& pcs, std::string_view check_name) {
  if (pcs.empty()) return {};
  std::vector<BacktraceFrame> frames = frames_at(pcs);
  name_check_bodies(frames, check_name);
  const auto trampoline = std::find_if(frames.begin(), frames.end(), [](const BacktraceFrame& f) {
    return f.function == "__restore_rt";
  });
  if (trampoline != frames.end()) frames.erase(frames.begin(), trampoline + 1);
  const std::vector<BacktraceFrame> shown = short_backtrace_frames(frames);
  return format_backtrace(shown.empty() ? frames : shown, BacktraceStyle::Full);
}

struct Described {
  std::string name;
  std::string output;
  std::vector<std::uintptr_t> pcs;
};

std::string answer() {
  std::vector<Described> described;
  {
    HangWatchList& list = watched();
    std::lock_guard lock(list.mutex);
    list.for_each([&](const HangWatch& check) {
      described.push_back({std::string(check.name()), output_so_far(check.context()),
                           sample_thread_stack(check.thread(), std::chrono::milliseconds(500))});
    });
  }
  std::string text;
  for (const Described& check : described) {
    const std::string stack = stack_text(check.pcs, check.name);
    text += "hung " + std::to_string(check.name.size()) + " " +
            std::to_string(check.output.size()) + " " + std::to_string(stack.size()) + "\n";
    text += check.name;
    text += check.output;
    text += stack;
  }
  return text + "end\n";
}

// Without SIGPIPE: a supervisor that stopped listening must not end the run.
bool send_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void serve(int fd) {
  while (true) {
    char request = 0;
    const ssize_t got = ::read(fd, &request, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;  // the supervisor is gone
    std::string text;
    try {
      text = answer();
    } catch (...) {
      text = "end\n";  // out of memory: an answer with nothing in it still ends the wait
    }
    if (!send_fully(fd, text)) return;
  }
}

}  // namespace

void start_hang_reporter() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::optional<int> fd = requested_descriptor();
    if (!fd || !install_stack_sampler()) return;
    g_reporting.store(true, std::memory_order_release);
    // Left to run: it ends when the supervisor closes its end, or with the process.
    std::thread(serve, *fd).detach();
  });
}

HangWatch::HangWatch(std::string_view name, CheckContext& context)
    : name_(name), context_(context) {
  if (!g_reporting.load(std::memory_order_acquire)) return;
  thread_ = pthread_self();
  HangWatchList& list = watched();
  std::lock_guard lock(list.mutex);
  list.add(*this);
  watched_ = true;
}

HangWatch::~HangWatch() {
  if (!watched_) return;
  HangWatchList& list = watched();
  std::lock_guard lock(list.mutex);
  list.remove(*this);
}

}  // namespace velk
