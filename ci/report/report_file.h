#pragma once

#include <string>
#include <string_view>

namespace velk::ci {

// Writes `content` to the report path a user gave. A regular file (or a path not there yet) is
// replaced whole (WholeReplacement), so that a reader never sees half of it. A symbolic link to a
// regular file keeps pointing where it did: its target is replaced that way, in the target's own
// folder. Anything else (a FIFO, a device, a link to one) is opened and written to, since
// replacing it would take it from whoever reads it. On failure, says so on standard error,
// naming `what` ("the HTML report"), and returns false.
bool write_report_file(const std::string& path, std::string_view content, std::string_view what);

// A file replaced whole: the content goes to a temporary file beside it, which is then renamed
// over it. Each replacement makes a temporary file of its own ("{path}.{six letters}", created
// exclusively, with the permissions any new file gets under the umask), so that two runs writing
// one report (shards given the same path) never write into or rename each other's: each succeeds,
// and the report is the whole one of the last to commit. The temporary file is removed unless it
// was committed. Each step returns false with errno set when it fails.
class WholeReplacement {
 public:
  WholeReplacement() = default;
  WholeReplacement(const WholeReplacement&) = delete;
  WholeReplacement& operator=(const WholeReplacement&) = delete;
  ~WholeReplacement();

  bool open(const std::string& path);
  bool write(std::string_view content);
  bool commit();

 private:
  std::string path_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace velk::ci
