/*
 * Checks how a runner takes check names and an event channel from descriptors whose numbers stand
 * in environment variables. Names go through parse_check_names, which splits the bytes, and
 * read_check_names, which finds the descriptor and reads it; parse_command_line then adds them to
 * its filters. A bad names variable gives an error text, while a bad event channel is simply no
 * channel. The helpers build real descriptors and a MapEnvironment, so the process's own
 * environment plays no part.
 */
#include "protocol/supervisor_channels.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <velk/velk.h>

#include <string>
#include <vector>

#include "runner/cli/command_line.h"

namespace velk {
namespace {

using Names = std::vector<std::string>;
using ParsedNames = std::variant<Names, std::string>;
using ReadNames = std::variant<std::monostate, Names, std::string>;
using namespace std::string_literals;

// A descriptor that reads `bytes` from its start, as velk-ci hands the names over.
int names_file(const std::string& bytes) {
  // The list lives in memory, so there is no file to name or remove.
  const int fd = ::memfd_create("names", MFD_CLOEXEC);
  expect_ge(fd, 0);
  expect_eq(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // Writing left the offset at the end; without going back, a reader would find no bytes and take
  // the list for empty.
  expect_eq(::lseek(fd, 0, SEEK_SET), 0);
  return fd;
}

// A descriptor number that is certainly not open.
int closed_descriptor() {
  // The number is free only until something opens a descriptor, which may then be given the same
  // one, so use it before opening anything else.
  const int fd = ::dup(0);
  ::close(fd);
  return fd;
}

MapEnvironment names_at(const std::string& value) {
  return MapEnvironment{{std::string(kCheckNamesVariable), value}};
}

struct NamesCase {
  const char* name;
  // A std::string and not a C string, since the lists hold NULs; the cases use the s suffix so
  // that their literals are not cut at the first one.
  std::string bytes;
  Names names;
};

// 204800 characters in one name. It is defined before the table that copies it, because objects in
// one file are initialized in order of definition.
const std::string kLongName(200 * 1024, 'n');

// Check names each end with a NUL.
const NamesCase kNameLists[] = {
    {"empty_list", "", {}},
    {"one_name", "a\0"s, {"a"}},
    {"names_like_options_and_an_empty_one", "a::b\0--skip\0\0-q\0"s, {"a::b", "--skip", "", "-q"}},
    {"any_bytes_but_nul", "caf\xc3\xa9 \n\t\0"s, {"caf\xc3\xa9 \n\t"}},
    {"long_name", kLongName + '\0', {kLongName}},
};

VELK_CHECK_CASES("cli::supervisor_channels::check_names", kNameLists, [](const NamesCase& c) {
  // Two NULs in a row enclose an empty name, which is kept: the third case gives four names, the
  // third of them empty.
  expect_eq(parse_check_names(c.bytes), ParsedNames(c.names));
});

struct MalformedNamesCase {
  const char* name;
  std::string bytes;
  std::string message;
};

// Defined ahead of the table that copies it, for the same reason as the long name.
const std::string kCutShort =
    "VELK_CHECK_NAMES_FD holds a list whose last name has no NUL byte after it: the list was "
    "cut short";

// Malformed name lists are refused with their reason.
const MalformedNamesCase kMalformedNames[] = {
    {"one_unterminated_name", "a", kCutShort},
    {"last_name_unterminated", "a\0b"s, kCutShort},
    {"name_not_utf8", "a\0\xff\xfe\0"s,
     "check name 2 of VELK_CHECK_NAMES_FD is not valid UTF-8: \"\\xFF\\xFE\""},
};

VELK_CHECK_CASES("cli::supervisor_channels::malformed_names", kMalformedNames,
                 [](const MalformedNamesCase& c) {
                   // Names are counted from 1 in the message: in the last case "a" is name 1 and
                   // the bad bytes are name 2, shown as hex escapes.
                   expect_eq(parse_check_names(c.bytes), ParsedNames(c.message));
                 });

VELK_CHECK("cli::supervisor_channels::names_are_read_from_the_descriptor_which_is_then_closed") {
  // An unset variable gives std::monostate, which is distinct from a list that holds no names.
  expect_true(std::holds_alternative<std::monostate>(read_check_names(MapEnvironment{})));
  const int fd = names_file("first\0second\0"s);
  expect_eq(read_check_names(names_at(std::to_string(fd))), ReadNames(Names{"first", "second"}));
  // F_GETFD fails with -1 on a closed descriptor, which shows that the reader closed it.
  expect_eq(::fcntl(fd, F_GETFD), -1);
}

struct UnusableDescriptorCase {
  const char* name;
  const char* value;
};

// What is no descriptor number at all.
const UnusableDescriptorCase kNotDescriptors[] = {
    {"empty", ""},      {"letter_first", "x3"},       {"trailing_space", "3 "},
    {"negative", "-1"}, {"too_large", "99999999999"},
};

VELK_CHECK_CASES("cli::supervisor_channels::names_variable_not_a_descriptor", kNotDescriptors,
                 [](const UnusableDescriptorCase& c) {
                   // The whole value must be the number, so "3 " is refused despite its leading
                   // digit, and 99999999999 does not fit a 32-bit int.
                   expect_eq(read_check_names(names_at(c.value)),
                             ReadNames("VELK_CHECK_NAMES_FD is \""s + c.value +
                                       "\", which is not the number of a descriptor to read "
                                       "check names from"));
                 });

VELK_CHECK("cli::supervisor_channels::names_descriptor_not_open") {
  // The value is a well-formed number here, so the refusal comes from the system and carries its
  // error text.
  const std::string closed = std::to_string(closed_descriptor());
  expect_eq(read_check_names(names_at(closed)),
            ReadNames("cannot read the check names from descriptor " + closed +
                      " (VELK_CHECK_NAMES_FD): Bad file descriptor"));
}

VELK_CHECK("cli::supervisor_channels::names_descriptor_cut_short") {
  const int unterminated = names_file("a");
  const auto read = read_check_names(names_at(std::to_string(unterminated)));
  assert_true(std::holds_alternative<std::string>(read), "no error");
  // The full wording is pinned above; this shows that a parsing error gets out through
  // read_check_names.
  expect_contains(std::get<std::string>(read), "cut short");
}

VELK_CHECK(
    "cli::supervisor_channels::handed_over_names_select_as_exact_names_after_the_command_line") {
  const std::vector<std::string> args{"velk-tests", "--test-threads", "1", "plain"};
  StringOutputStream out, err;
  // The first name looks like an option that would take the second as its value.
  const int fd = names_file("--skip\0a::b\0"s);
  const auto outcome = parse_command_line(args, names_at(std::to_string(fd)), out, err);
  assert_eq(outcome.kind, CommandLineOutcome::Kind::Run, outcome.message);
  expect_eq(outcome.options.exact, true);
  // The command line's own filter comes first, and "--skip" remains a name instead of being read
  // as an option.
  expect_eq(outcome.options.filters, (Names{"plain", "--skip", "a::b"}));
  expect_eq(outcome.options.test_threads, 1u);

  // A bad names variable fails the whole command line, with the same message that read_check_names
  // gives.
  const auto refused = parse_command_line(args, names_at("x"), out, err);
  expect_eq(refused.kind, CommandLineOutcome::Kind::Failed);
  expect_eq(refused.message,
            "VELK_CHECK_NAMES_FD is \"x\", which is not the number of a descriptor to read check "
            "names from");
}

// Only an open descriptor above the standard streams is an event channel.
const UnusableDescriptorCase kNotEventChannels[] = {
    {"empty", ""},           {"letter", "x"},    {"standard_output", "1"},
    {"standard_error", "2"}, {"negative", "-4"}, {"trailing_space", "7 "},
};

VELK_CHECK_CASES("cli::supervisor_channels::not_an_event_channel", kNotEventChannels,
                 [](const UnusableDescriptorCase& c) {
                   // "1" and "2" are proper descriptor numbers and are still refused, so events
                   // never mix with what checks print.
                   expect_eq(
                       event_channel(MapEnvironment{{std::string(kEventChannelVariable), c.value}}),
                       std::nullopt);
                 });

VELK_CHECK("cli::supervisor_channels::a_closed_descriptor_is_no_event_channel") {
  const std::string closed = std::to_string(closed_descriptor());
  expect_eq(event_channel(MapEnvironment{{std::string(kEventChannelVariable), closed}}),
            std::nullopt);
  expect_eq(event_channel(MapEnvironment{}), std::nullopt);
}

VELK_CHECK("cli::supervisor_channels::an_open_descriptor_is_the_event_channel") {
  int ends[2];
  assert_eq(::pipe(ends), 0);
  // The write end is handed over, and its own number comes back: the channel is not duplicated.
  expect_eq(
      event_channel(MapEnvironment{{std::string(kEventChannelVariable), std::to_string(ends[1])}}),
      ends[1]);
  // What checks start must not hold the channel open.
  expect_eq(::fcntl(ends[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace velk
