// Writes the HTML report and the trace of a synthetic run, for the end-to-end test that renders
// them in a browser and for the benchmark of the writers:
//   velk-visual-sample fixture [--html PATH] [--trace PATH]
//   velk-visual-sample many COUNT SLOTS [--html PATH] [--trace PATH]
// Without a path, the run is only built: the benchmark subtracts that from a run that writes.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "ci/visual/html_report.h"
#include "ci/visual/tests/sample_runs.h"
#include "ci/visual/trace_writer.h"

namespace {

std::optional<std::size_t> read_count(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool write_file(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  file.close();
  if (!file) std::cerr << "velk-visual-sample: cannot write " << path << "\n";
  return static_cast<bool>(file);
}

int usage() {
  std::cerr << "usage: velk-visual-sample fixture|many COUNT SLOTS [--html PATH] [--trace PATH]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view kind = argv[1];
  int next = 2;
  velk::visual::RunRecords input;
  if (kind == "fixture") {
    input = velk::visual::fixture_like_run();
  } else if (kind == "many" && argc >= 4) {
    const auto count = read_count(argv[2]);
    const auto slots = read_count(argv[3]);
    if (!count || !slots || *slots == 0 || *slots > 4096) return usage();
    input = velk::visual::many_checks_run(*count, static_cast<int>(*slots));
    next = 4;
  } else {
    return usage();
  }
  std::string html_path, trace_path;
  for (; next < argc; next += 2) {
    const std::string_view option = argv[next];
    if (next + 1 >= argc) return usage();
    if (option == "--html") {
      html_path = argv[next + 1];
    } else if (option == "--trace") {
      trace_path = argv[next + 1];
    } else {
      return usage();
    }
  }
  if (!html_path.empty() && !write_file(html_path, velk::visual::write_html_report(input)))
    return 1;
  if (!trace_path.empty() && !write_file(trace_path, velk::visual::write_trace(input))) return 1;
  return 0;
}
