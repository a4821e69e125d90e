#include "runner/platform/stack_pool.h"

#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

namespace velk {
namespace {

std::size_t page_size() {
  static const std::size_t size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::size_t round_up(std::size_t value, std::size_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// Adds up the thread-local storage of every module loaded so far: the static TLS block each new
// thread carries at the top of its stack.
int add_tls_segment(dl_phdr_info* info, std::size_t, void* total) {
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_TLS) continue;
    const std::size_t align = header.p_align == 0 ? 1 : header.p_align;
    *static_cast<std::size_t*>(total) += round_up(header.p_memsz, align);
  }
  return 0;
}

void unmap(const ThreadStack& stack) { munmap(stack.low, stack.mapped); }

// The bytes below the usable part: two guard pages and the signal stack.
std::size_t below_usable() {
  return 2 * page_size() + round_up(ThreadStack::kSignalStackBytes, page_size());
}

}  // namespace

void* ThreadStack::signal_stack() const { return low + page_size(); }

void* ThreadStack::usable_low() const { return low + below_usable(); }

std::size_t ThreadStack::usable() const { return mapped - below_usable(); }

StackPool::~StackPool() {
  for (const auto& [size, stacks] : idle_) {
    for (const ThreadStack& stack : stacks) unmap(stack);
  }
}

StackPool& StackPool::process_wide() {
  static StackPool* const pool = new StackPool;
  return *pool;
}

std::size_t StackPool::room_for_thread_data() {
  // Besides the static TLS of the modules, the C library puts its thread descriptor (a few KiB)
  // and a reserve for modules loaded later at the top of the stack. When it allocates a stack
  // itself, all of that comes out of the size asked for; here it comes on top, and 32 KiB covers
  // the descriptor and the reserve with room to spare. The pages are only reserved, not
  // committed, until a thread touches them.
  static const std::size_t room = [] {
    std::size_t tls = 0;
    dl_iterate_phdr(add_tls_segment, &tls);
    std::size_t reserve = 32 * 1024;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' runtime wants every thread's stack to hold the static TLS (its own thread
    // state is part of it) plus 128 KiB, and warns about any that does not, whatever the thread
    // will actually use.
    reserve += 128 * 1024;
#endif
    return round_up(tls + reserve, page_size());
  }();
  return room;
}

int StackPool::take(std::size_t size, ThreadStack& stack) {
  {
    std::lock_guard lock(mutex_);
    if (const auto it = idle_.find(size); it != idle_.end() && !it->second.empty()) {
      stack = it->second.back();
      it->second.pop_back();
      return 0;
    }
  }
  const std::size_t guard = page_size();
  const std::size_t mapped = below_usable() + round_up(size + room_for_thread_data(), page_size());
  void* const low = mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK | MAP_NORESERVE, -1, 0);
  if (low == MAP_FAILED) return EAGAIN;
  stack = ThreadStack{static_cast<std::byte*>(low), mapped, size};
  // The guard pages are set once for the life of the stack, however many threads run on it.
  if (mprotect(low, guard, PROT_NONE) != 0 ||
      mprotect(static_cast<std::byte*>(stack.usable_low()) - guard, guard, PROT_NONE) != 0) {
    munmap(low, mapped);
    return EAGAIN;
  }
  return 0;
}

void StackPool::give_back(const ThreadStack& stack) {
  std::lock_guard lock(mutex_);
  try {
    idle_[stack.size].push_back(stack);
  } catch (...) {
    // Out of memory to keep it: the stack goes back to the system instead.
    unmap(stack);
  }
}

std::size_t StackPool::idle(std::size_t size) const {
  std::lock_guard lock(mutex_);
  const auto it = idle_.find(size);
  return it == idle_.end() ? 0 : it->second.size();
}

}  // namespace velk
