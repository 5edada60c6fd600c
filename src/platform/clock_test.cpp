/*
 * Brackets a clock reading between two whole-second ones; the upper bound adds a second because
 * time() drops the fraction.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

TEST(ClockNanoseconds, IsTheWallClockInNanoseconds) {
  const std::uint64_t before = static_cast<std::uint64_t>(time(nullptr));
  const std::uint64_t now = ClockNanoseconds();
  const std::uint64_t after = static_cast<std::uint64_t>(time(nullptr));
  EXPECT_GE(now, before * 1'000'000'000u);
  EXPECT_LT(now, (after + 1) * 1'000'000'000u);
}
