#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "velk/detail/test_descriptor.h"

namespace velk {

// The expectation shown beside a check's name: "should panic", "compile fail" or "compile";
// nothing for ignored checks, whose result word already says why they did not run.
std::optional<std::string_view> check_mode(const TestDescriptor& check);

// "test {name} ... " or "test {name} - {mode} ... ". Right-filled names are padded with spaces to
// `name_width` bytes so that benchmark results line up; longer names are never cut.
std::string check_line_head(const TestDescriptor& check, std::size_t name_width);

// "test {name} has been running for over {seconds} seconds\n", always a line of its own.
std::string still_running_line(const TestDescriptor& check, std::chrono::seconds after);

}  // namespace velk
