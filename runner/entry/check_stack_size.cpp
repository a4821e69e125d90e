#include "runner/entry/check_stack_size.h"

#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <limits>

#include "runner/faults/abort.h"
#include "text/number_rule.h"

namespace velk {
namespace {

std::string setting_message(std::string_view value, std::string_view should_be) {
  std::string message(kStackSizeVariable);
  message += " is `";
  message += value;
  message += "`, should be ";
  message += should_be;
  message += '.';
  return message;
}

void* do_nothing(void*) { return nullptr; }

// 0 when a thread with a stack of `size` bytes can be started right now (it is started and
// joined at once), else the error of pthread_attr_setstacksize or pthread_create.
int try_thread_with_stack(std::size_t size) {
  pthread_attr_t attributes;
  if (const int rc = pthread_attr_init(&attributes); rc != 0) return rc;
  int rc = pthread_attr_setstacksize(&attributes, size);
  pthread_t thread;
  if (rc == 0) rc = pthread_create(&thread, &attributes, do_nothing, nullptr);
  pthread_attr_destroy(&attributes);
  if (rc == 0) pthread_join(thread, nullptr);
  return rc;
}

}  // namespace

std::variant<std::size_t, StackSizeError> parse_check_stack_size(
    std::optional<std::string_view> value, std::size_t minimum) {
  if (!value) return kDefaultStackSize;
  const auto number = read_number(*value, std::numeric_limits<std::size_t>::max());
  const auto* bytes = std::get_if<std::uint64_t>(&number);
  if (bytes == nullptr) return StackSizeError{setting_message(*value, "a number of bytes")};
  return *bytes < minimum ? minimum : static_cast<std::size_t>(*bytes);
}

std::size_t minimum_check_stack_size() {
  // The runner's own frames between the thread's start and the check's body, output capture, and
  // a fault report (its backtrace is looked up on a thread of its own), with room to spare for
  // the larger frames of sanitizer builds.
  constexpr std::size_t kRunnerUse = 32 * 1024;
  const long system = ::sysconf(_SC_THREAD_STACK_MIN);
  const std::size_t system_minimum =
      system > 0 ? static_cast<std::size_t>(system) : static_cast<std::size_t>(PTHREAD_STACK_MIN);
  return system_minimum + kRunnerUse;
}

std::size_t check_stack_size(const Environment& env) {
  const std::optional<std::string> value = env.text(kStackSizeVariable);
  const auto parsed = parse_check_stack_size(value, minimum_check_stack_size());
  if (const auto* error = std::get_if<StackSizeError>(&parsed)) velk::abort(error->message);
  const std::size_t size = std::get<std::size_t>(parsed);
  // Only a size that was asked for can be one that no thread gets. When the default stack is
  // refused as well, the system is out of threads rather than out of room for this stack: the
  // run copes with that by itself.
  if (value && try_thread_with_stack(size) != 0 && try_thread_with_stack(kDefaultStackSize) == 0) {
    velk::abort(setting_message(*value, "a number of bytes that the system can give a thread"));
  }
  return size;
}

}  // namespace velk
