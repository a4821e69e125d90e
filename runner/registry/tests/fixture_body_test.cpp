#include "velk/detail/fixture_body.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace velk {
namespace {

std::string g_events;

struct Fixture {
  Fixture() {
    g_events += "made ";
    if (refuse) throw std::runtime_error("refused");
  }
  ~Fixture() { g_events += "destroyed "; }
  static inline bool refuse = false;
  int value = 1;
};

void passes(Fixture& fixture) { g_events += "body " + std::to_string(fixture.value++) + " "; }
void throws(Fixture&) {
  g_events += "body ";
  throw std::runtime_error("thrown");
}

// The fixture is made before the body and destroyed after it, however the body ends; a
// constructor that throws ends it all before the body.
TEST(WithFixture, MakesAFreshFixtureAroundEachRunOfTheBody) {
  struct Case {
    void (*run)();
    bool refuse;
    bool throws;
    const char* events;
  };
  const Case cases[] = {
      {&detail::with_fixture<Fixture, passes>, false, false, "made body 1 destroyed "},
      {&detail::with_fixture<Fixture, throws>, false, true, "made body destroyed "},
      {&detail::with_fixture<Fixture, passes>, true, true, "made "},
  };
  for (const Case& c : cases) {
    g_events.clear();
    Fixture::refuse = c.refuse;
    bool threw = false;
    try {
      c.run();
      c.run();  // not reached when the first run throws
    } catch (const std::runtime_error&) {
      threw = true;
    }
    EXPECT_EQ(threw, c.throws);
    EXPECT_EQ(g_events, c.throws ? std::string(c.events) : std::string(c.events) + c.events);
  }
  Fixture::refuse = false;
}

}  // namespace
}  // namespace velk
