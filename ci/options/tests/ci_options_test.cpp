#include "ci/options/ci_options.h"

#include <gtest/gtest.h>

namespace velk::ci {
namespace {

ParsedOptions parse(std::vector<std::string> args) { return parse_ci_options(args); }

TEST(CiOptions, ReadsEveryOptionAndTheRunnerAfterTheSeparator) {
  const ParsedOptions parsed = parse({"--timeout", "1.5", "--repeat=3", "--shuffle-seed", "42",
                                      "--junit", "out.xml", "--shard", "1/4", "--html", "run.html",
                                      "--trace=run.json", "--", "./runner", "--timeout", "filter"});
  ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
  const CiOptions& options = *parsed.options;
  EXPECT_EQ(options.timeout, std::chrono::milliseconds(1500));
  EXPECT_EQ(options.repeat, 3u);
  EXPECT_TRUE(options.shuffle);
  EXPECT_EQ(options.shuffle_seed, 42u);
  EXPECT_EQ(options.junit, "out.xml");
  EXPECT_EQ(options.html, "run.html");
  EXPECT_EQ(options.trace, "run.json");
  EXPECT_EQ(options.shard, (Shard{1, 4}));
  EXPECT_EQ(options.runner, (std::vector<std::string>{"./runner", "--timeout", "filter"}));
}

TEST(CiOptions, ATimeLimitNearTheNanosecondStaysPositive) {
  for (const auto& [text, nanoseconds] :
       {std::pair{"1e-9", 1}, std::pair{"1.4e-9", 1}, std::pair{"0.0000000026", 3}}) {
    const ParsedOptions parsed = parse({"--timeout", text, "--", "r"});
    ASSERT_TRUE(parsed.options.has_value()) << parsed.error;
    EXPECT_EQ(parsed.options->timeout, std::chrono::nanoseconds(nanoseconds)) << text;
  }
}

TEST(CiOptions, RejectsWhatCannotBeMeant) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--timeout", "0", "--", "r"}, "--timeout takes a positive number of seconds, not `0`"},
      {{"--timeout", "1s", "--", "r"}, "--timeout takes a positive number of seconds, not `1s`"},
      {{"--timeout", "nan", "--", "r"}, "--timeout takes a positive number of seconds, not `nan`"},
      {{"--timeout", "1e-10", "--", "r"},
       "--timeout takes at least a nanosecond (1e-9 seconds), not `1e-10`"},
      {{"--timeout", "4e-10", "--", "r"},
       "--timeout takes at least a nanosecond (1e-9 seconds), not `4e-10`"},
      {{"--repeat", "0", "--", "r"}, "--repeat takes a count from 1 to 1000000, not `0`"},
      {{"--repeat", "+2", "--", "r"}, "--repeat takes a count from 1 to 1000000, not `+2`"},
      {{"--shard", "4/4", "--", "r"},
       "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `4/4`"},
      {{"--shard", "1", "--", "r"}, "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `1`"},
      {{"--shard", "0/0", "--", "r"},
       "--shard takes INDEX/TOTAL with 0 <= INDEX < TOTAL, not `0/0`"},
      {{"--shuffle-seed", "-1", "--", "r"},
       "--shuffle-seed takes an unsigned 64-bit number, not `-1`"},
      {{"--frobnicate", "--", "r"}, "unknown option `--frobnicate`"},
      {{"--repeat", "2", "--repeat", "3", "--", "r"}, "option `--repeat` given more than once"},
      {{"--shuffle=yes", "--", "r"}, "option `--shuffle` takes no value"},
      {{"--junit"}, "option `--junit` needs PATH"},
      {{"--junit", "", "--", "r"}, "--junit takes a PATH, not an empty one"},
      {{"--junit=", "--", "r"}, "--junit takes a PATH, not an empty one"},
      {{"--html", "", "--", "r"}, "--html takes a PATH, not an empty one"},
      {{"--trace=", "--", "r"}, "--trace takes a PATH, not an empty one"},
      {{"./runner"}, "unexpected `./runner`: the runner and its arguments come after `--`"},
      {{"--timeout", "1"}, "no runner given: velk-ci [OPTIONS] -- RUNNER [RUNNER-ARGS...]"},
      {{"--"}, "no runner given: velk-ci [OPTIONS] -- RUNNER [RUNNER-ARGS...]"},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = parse(c.args);
    EXPECT_FALSE(parsed.options.has_value()) << c.error;
    EXPECT_EQ(parsed.error, c.error);
  }
}

TEST(CiOptions, HelpNeedsNoRunnerAndTheUsageNamesEveryOption) {
  EXPECT_TRUE(parse({"-h"}).options->help);
  const std::string usage = ci_usage_text();
  for (const char* option :
       {"--timeout SECONDS", "--repeat N", "--shuffle ", "--shuffle-seed SEED", "--junit PATH",
        "--shard INDEX/TOTAL", "--html PATH", "--trace PATH", "--help", "TEST_TOTAL_SHARDS",
        "XML_OUTPUT_FILE", "TEST_PREMATURE_EXIT_FILE", "TEST_SHARD_STATUS_FILE"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace velk::ci
