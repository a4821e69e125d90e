#pragma once

#include <string>
#include <utility>

namespace velk {

// What velk::skip throws, caught on the check's thread (runner/run/check_execution.cpp). Like
// Abort it does not derive from std::exception, so that a check's own `catch (const
// std::exception&)` does not swallow it.
class SkipRequest {
 public:
  SkipRequest(std::string reason, std::string location)
      : reason_(std::move(reason)), location_(std::move(location)) {}
  const std::string& reason() const { return reason_; }
  // Where velk::skip was called, "file:line:column".
  const std::string& location() const { return location_; }

 private:
  std::string reason_;
  std::string location_;
};

// The failure text of a skip that reached no check's own thread (a thread the check started, or
// none).
std::string misplaced_skip_text(const SkipRequest& skip);

}  // namespace velk
