#include "protocol/supervisor_channels.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/cli/command_line.h"

namespace velk {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_literals;

// A descriptor that reads `bytes` from its start, as velk-ci hands the names over.
int names_file(const std::string& bytes) {
  const int fd = ::memfd_create("names", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(::lseek(fd, 0, SEEK_SET), 0);
  return fd;
}

// A descriptor number that is certainly not open.
int closed_descriptor() {
  const int fd = ::dup(0);
  ::close(fd);
  return fd;
}

MapEnvironment names_at(const std::string& value) {
  return MapEnvironment{{std::string(kCheckNamesVariable), value}};
}

TEST(SupervisorChannelsTest, CheckNamesEachEndWithANul) {
  const std::string long_name(200 * 1024, 'n');
  struct Case {
    std::string bytes;
    Names names;
  };
  const Case cases[] = {
      {"", {}},
      {"a\0"s, {"a"}},
      {"a::b\0--skip\0\0-q\0"s, {"a::b", "--skip", "", "-q"}},
      {"caf\xc3\xa9 \n\t\0"s, {"caf\xc3\xa9 \n\t"}},
      {long_name + '\0', {long_name}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 40));
    const auto parsed = parse_check_names(c.bytes);
    ASSERT_TRUE(std::holds_alternative<Names>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<Names>(parsed), c.names);
  }
}

TEST(SupervisorChannelsTest, MalformedNameListsAreRefusedWithTheirReason) {
  const std::string cut_short =
      "VELK_CHECK_NAMES_FD holds a list whose last name has no NUL byte after it: the list was "
      "cut short";
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"a", cut_short},
      {"a\0b"s, cut_short},
      {"a\0\xff\xfe\0"s, "check name 2 of VELK_CHECK_NAMES_FD is not valid UTF-8: \"\\xFF\\xFE\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto parsed = parse_check_names(c.bytes);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), c.message);
  }
}

TEST(SupervisorChannelsTest, NamesAreReadFromTheDescriptorWhichIsThenClosed) {
  EXPECT_TRUE(std::holds_alternative<std::monostate>(read_check_names(MapEnvironment{})));
  const int fd = names_file("first\0second\0"s);
  const auto read = read_check_names(names_at(std::to_string(fd)));
  ASSERT_TRUE(std::holds_alternative<Names>(read));
  EXPECT_EQ(std::get<Names>(read), (Names{"first", "second"}));
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(SupervisorChannelsTest, AnUnusableNamesDescriptorIsAnError) {
  const std::string closed = std::to_string(closed_descriptor());
  struct Case {
    std::string value;
    std::string message;
  };
  const Case cases[] = {
      {"",
       "VELK_CHECK_NAMES_FD is \"\", which is not the number of a descriptor to read check "
       "names from"},
      {"x3",
       "VELK_CHECK_NAMES_FD is \"x3\", which is not the number of a descriptor to read "
       "check names from"},
      {"3 ",
       "VELK_CHECK_NAMES_FD is \"3 \", which is not the number of a descriptor to read "
       "check names from"},
      {"-1",
       "VELK_CHECK_NAMES_FD is \"-1\", which is not the number of a descriptor to read "
       "check names from"},
      {"99999999999",
       "VELK_CHECK_NAMES_FD is \"99999999999\", which is not the number of a "
       "descriptor to read check names from"},
      {closed, "cannot read the check names from descriptor " + closed +
                   " (VELK_CHECK_NAMES_FD): Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const auto read = read_check_names(names_at(c.value));
    ASSERT_TRUE(std::holds_alternative<std::string>(read));
    EXPECT_EQ(std::get<std::string>(read), c.message);
  }
  const int unterminated = names_file("a");
  const auto read = read_check_names(names_at(std::to_string(unterminated)));
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_NE(std::get<std::string>(read).find("cut short"), std::string::npos);
}

TEST(SupervisorChannelsTest, HandedOverNamesSelectAsExactNamesAfterTheCommandLine) {
  const std::vector<std::string> args{"velk-tests", "--test-threads", "1", "plain"};
  StringOutputStream out, err;
  const int fd = names_file("--skip\0a::b\0"s);
  const auto outcome = parse_command_line(args, names_at(std::to_string(fd)), out, err);
  ASSERT_EQ(outcome.kind, CommandLineOutcome::Kind::Run) << outcome.message;
  EXPECT_TRUE(outcome.options.exact);
  EXPECT_EQ(outcome.options.filters, (Names{"plain", "--skip", "a::b"}));
  EXPECT_EQ(outcome.options.test_threads, 1u);

  const auto refused = parse_command_line(args, names_at("x"), out, err);
  EXPECT_EQ(refused.kind, CommandLineOutcome::Kind::Failed);
  EXPECT_EQ(refused.message,
            "VELK_CHECK_NAMES_FD is \"x\", which is not the number of a descriptor to read check "
            "names from");
}

TEST(SupervisorChannelsTest, OnlyAnOpenDescriptorAboveTheStandardStreamsIsAnEventChannel) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string closed = std::to_string(closed_descriptor());
  for (const std::string bad : {"", "x", "1", "2", "-4", "7 ", closed.c_str()}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(event_channel(MapEnvironment{{std::string(kEventChannelVariable), bad}}),
              std::nullopt);
  }
  EXPECT_EQ(event_channel(MapEnvironment{}), std::nullopt);
  EXPECT_EQ(
      event_channel(MapEnvironment{{std::string(kEventChannelVariable), std::to_string(ends[1])}}),
      ends[1]);
  // What checks start must not hold the channel open.
  EXPECT_EQ(::fcntl(ends[1], F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  ::close(ends[0]);
  ::close(ends[1]);
}

}  // namespace
}  // namespace velk
