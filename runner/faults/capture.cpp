#include "runner/faults/capture.h"

#include <cstdio>
#include <iostream>
#include <new>
#include <stdexcept>
#include <streambuf>
#include <utility>

#include "text/fd_write.h"

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

namespace velk {
namespace {

thread_local CaptureBuffer* t_capture = nullptr;

// A check that turns the standard streams' synchronisation with C stdio off
// (std::ios::sync_with_stdio(false)) would have the library give every standard stream a buffer
// of its own on the C stream's descriptor: off the routing, and with no descriptor to write to
// (the routing's C streams have none), so that all later output of every check were lost. It is
// turned off here, before the routing is installed, which leaves any later call nothing to do;
// then the streams that the routing does not take are given back the synchronised buffers they
// had, on the same C streams, so that they behave as before. (A program that turned it off
// before the run keeps what it chose for them.)
void turn_off_stdio_sync() {
#if defined(__GLIBCXX__)
  FILE* const c_in = stdin;
  FILE* const c_out = stdout;
  FILE* const c_err = stderr;
  if (!std::ios::sync_with_stdio(false)) return;
  // Never destroyed, like the routing's own buffers.
  std::cin.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(c_in));
  std::wcin.rdbuf(new __gnu_cxx::stdio_sync_filebuf<wchar_t>(c_in));
  std::wcout.rdbuf(new __gnu_cxx::stdio_sync_filebuf<wchar_t>(c_out));
  auto* wide_err = new __gnu_cxx::stdio_sync_filebuf<wchar_t>(c_err);
  std::wcerr.rdbuf(wide_err);
  std::wclog.rdbuf(wide_err);
#endif
}

// Unbuffered, so every insertion reaches the routing switch on the thread that made it.
class RoutingStreambuf final : public std::streambuf {
 public:
  explicit RoutingStreambuf(int fd) : fd_(fd) {}

 protected:
  int_type overflow(int_type ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    emit_output(fd_, std::string_view(&c, 1));
    return ch;
  }
  std::streamsize xsputn(const char* data, std::streamsize n) override {
    emit_output(fd_, std::string_view(data, static_cast<std::size_t>(n)));
    return n;
  }

 private:
  int fd_;
};

ssize_t cookie_write(void* cookie, const char* data, size_t size) {
  emit_output(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)),
              std::string_view(data, size));
  return static_cast<ssize_t>(size);
}

FILE* routing_file(int fd) {
  cookie_io_functions_t functions{};
  functions.write = cookie_write;
  FILE* file = fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", functions);
  // Unbuffered: each printf reaches cookie_write whole, on the calling thread, so output of
  // concurrent checks never shares a stdio buffer.
  if (file != nullptr) setvbuf(file, nullptr, _IONBF, 0);
  return file;
}

}  // namespace

void CaptureBuffer::append(std::string_view bytes) noexcept {
  std::lock_guard lock(mutex_);
  try {
    bytes_.append(bytes);
  } catch (const std::bad_alloc&) {
    lost_ += bytes.size();
  } catch (const std::length_error&) {
    lost_ += bytes.size();
  }
}

std::optional<std::string> CaptureBuffer::try_copy() const {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return bytes_;
}

std::string CaptureBuffer::take() {
  std::lock_guard lock(mutex_);
  std::string bytes = std::exchange(bytes_, std::string());
  if (lost_ != 0) {
    bytes += lost_output_line(lost_);
    lost_ = 0;
  }
  return bytes;
}

std::string lost_output_line(std::size_t lost) {
  return "error: " + std::to_string(lost) +
         " bytes of output were lost: memory allocation failed\n";
}

std::string_view CaptureBuffer::final_view() noexcept {
  // Deliberately never unlocked. When the lock is held elsewhere (this very thread crashed inside
  // append, or a sibling thread is appending) the bytes are shown as they are: the process is
  // ending, and losing them would be worse than a torn last write.
  static_cast<void>(mutex_.try_lock());
  return bytes_;
}

std::string_view CaptureBuffer::final_view_when_locked() {
  mutex_.lock();  // never unlocked, as in final_view: the process ends
  return bytes_;
}

void install_output_routing() {
  static const bool installed = [] {
    std::fflush(stdout);
    std::fflush(stderr);
    turn_off_stdio_sync();
    // Never destroyed: the standard streams flush through them while the process exits, after
    // every static object of ours is gone.
    auto* out_buf = new RoutingStreambuf(1);
    auto* err_buf = new RoutingStreambuf(2);
    std::cout.rdbuf(out_buf);
    std::cerr.rdbuf(err_buf);
    std::clog.rdbuf(err_buf);
    if (FILE* out = routing_file(1)) stdout = out;
    if (FILE* err = routing_file(2)) stderr = err;
    return true;
  }();
  (void)installed;
}

CaptureBuffer* thread_capture() { return t_capture; }

void set_thread_capture(CaptureBuffer* buffer) { t_capture = buffer; }

void emit_output(int fd, std::string_view bytes) {
  if (t_capture) {
    t_capture->append(bytes);
  } else {
    // A check's own output has nowhere else to go when the descriptor fails; dropping it keeps
    // the check running, as an unredirected write would.
    static_cast<void>(write_fully(fd, bytes));
  }
}

}  // namespace velk
