/*
 * Checks that `split_long_option` cuts an option body, given without its leading dashes, into a
 * name and an optional value.
 */
#include "text/long_option.h"

#include <velk/velk.h>

namespace velk {
namespace {

struct SplitCase {
  const char* name;
  std::string_view body;
  std::string_view option_name;
  // nullopt means no equals sign and an empty view means nothing after it, so "format" and
  // "format=" stay distinct.
  std::optional<std::string_view> attached;
};

// The value is attached by the first equals sign.
const SplitCase kSplits[] = {
    {"name_alone", "format", "format", std::nullopt},
    {"attached_value", "format=json", "format", "json"},
    {"empty_attached_value", "format=", "format", ""},
    {"equals_sign_in_the_value", "skip=a=b", "skip", "a=b"},
    {"empty_name", "=value", "", "value"},
    {"empty_body", "", "", std::nullopt},
};

VELK_CHECK_CASES("cli::long_option::split", kSplits, [](const SplitCase& c) {
  const LongOption option = split_long_option(c.body);
  expect_eq(option.name, c.option_name);
  expect_eq(option.attached, c.attached);
});

}  // namespace
}  // namespace velk
