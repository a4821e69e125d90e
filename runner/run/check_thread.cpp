#include "runner/run/check_thread.h"

#include <memory>

#include "runner/support/thread_name.h"

namespace velk {
namespace {

struct Start {
  std::string name;
  std::function<void()> body;
};

void* thread_main(void* raw) {
  std::unique_ptr<Start> start(static_cast<Start*>(raw));
  set_current_thread_name(start->name);
  start->body();
  return nullptr;
}

// Owns a pthread attribute object for the length of a start.
class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attr_); }
  ~ThreadAttributes() { pthread_attr_destroy(&attr_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_;
};

}  // namespace

int CheckThread::start(CheckThread& thread, std::string name, std::size_t stack_size,
                       std::function<void()> body, CreateThreadFn create) {
  ThreadAttributes attributes;
  if (const int rc = pthread_attr_setstacksize(attributes.get(), stack_size); rc != 0) return rc;
  auto start = std::make_unique<Start>(Start{std::move(name), std::move(body)});
  const int rc = create(&thread.handle_, attributes.get(), thread_main, start.get());
  if (rc == 0) start.release();  // the new thread owns it now
  return rc;
}

void CheckThread::join() { pthread_join(handle_, nullptr); }

void CheckThread::detach() { pthread_detach(handle_); }

}  // namespace velk
