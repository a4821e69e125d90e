#include "runner/report/output_section.h"

#include <algorithm>
#include <vector>

#include "text/utf8.h"

namespace velk {
namespace {

// Gathers short texts into one pending piece and lets long pieces of output through untouched, so
// that the many small parts of a section cost few writes and a large output costs no copy.
class PieceGatherer {
 public:
  explicit PieceGatherer(const std::function<void(std::string_view)>& piece) : piece_(piece) {}

  void text(std::string_view text) {
    pending_.append(text);
    if (pending_.size() >= kLossyPieceBytes) flush();
  }

  void output(std::string_view bytes) {
    utf8_lossy_pieces(bytes, [this](std::string_view piece) {
      if (piece.size() < kLossyPieceBytes) {
        text(piece);
        return;
      }
      flush();
      piece_(piece);
    });
  }

  void flush() {
    if (pending_.empty()) return;
    piece_(pending_);
    pending_.clear();
  }

 private:
  const std::function<void(std::string_view)>& piece_;
  std::string pending_;
};

}  // namespace

void write_output_section(std::string_view title, std::span<const CapturedOutput> entries,
                          const std::function<void(std::string_view)>& piece) {
  PieceGatherer out(piece);
  const auto heading = [&] {
    out.text("\n");
    out.text(title);
    out.text(":\n");
  };

  heading();
  bool any_output = false;
  for (const CapturedOutput& entry : entries) {
    if (entry.output.empty() && !entry.note) continue;
    if (!any_output) out.text("\n");
    any_output = true;
    out.text("---- ");
    out.text(entry.descriptor.name);
    out.text(" stdout ----\n");
    out.output(entry.output);
    if (entry.note) {
      out.text("note: ");
      out.output(*entry.note);
    }
    out.text("\n");
  }

  // std::string compares through char_traits<char>, which orders bytes as unsigned values: names
  // with non-ASCII bytes sort after every ASCII name, and upper case before lower case.
  std::vector<std::string_view> names;
  names.reserve(entries.size());
  for (const CapturedOutput& entry : entries) names.emplace_back(entry.descriptor.name);
  std::sort(names.begin(), names.end());

  heading();
  for (const std::string_view name : names) {
    out.text("    ");
    out.text(name);
    out.text("\n");
  }
  out.flush();
}

std::string output_section(std::string_view title, std::span<const CapturedOutput> entries) {
  std::string text;
  write_output_section(title, entries, [&text](std::string_view piece) { text.append(piece); });
  return text;
}

}  // namespace velk
