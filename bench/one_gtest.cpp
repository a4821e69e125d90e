// A one-test program on the system's GoogleTest, the size and speed the self-test is held to.
#include <gtest/gtest.h>

TEST(Peer, Trivial) { EXPECT_EQ(27 * 27, 729); }
