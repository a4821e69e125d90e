#pragma once

namespace velk::detail {

// The body of a check declared with a fixture (VELK_CHECK_F): a fresh `Fixture`, made on the
// check's thread, handed to `Body`, and destroyed when the body ends, however it ends (an abort
// or an exception unwinds through here). A constructor that throws or aborts fails the check with
// its message before the body runs.
template <class Fixture, void (*Body)(Fixture&)>
void with_fixture() {
  Fixture fixture{};
  Body(fixture);
}

}  // namespace velk::detail
