#pragma once

#include <string>
#include <string_view>

#include "runner/run/outcome.h"
#include "velk/detail/test_descriptor.h"

namespace velk {

// "{name}: {kind_word}\n"; the name is never filled in a listing.
std::string listed_line(const TestDescriptor& check, std::string_view kind_word);
// The same line appended to `text`: a listing writes thousands of lines, and reusing one string
// for them costs no allocation per line.
void append_listed_line(std::string& text, const TestDescriptor& check, std::string_view kind_word);

// "{tests}, {benchmarks}\n" ("1 test", "0 tests", "2 benchmarks", ...), preceded by an empty line
// when anything was listed, so that an empty listing is the count line alone.
std::string listing_totals(const ListingCounts& counts);

}  // namespace velk
