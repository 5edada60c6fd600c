#include "os/clock.h"

#include <gtest/gtest.h>
#include <time.h>

TEST(ClockNanoseconds, IsTheWallClockInNanoseconds) {
  const std::uint64_t before = static_cast<std::uint64_t>(time(nullptr));
  const std::uint64_t now = ClockNanoseconds();
  const std::uint64_t after = static_cast<std::uint64_t>(time(nullptr));
  EXPECT_GE(now, before * 1'000'000'000u);
  // time() may read the kernel's coarse clock, which lags by up to a tick:
  // just after a second begins it can still say the one before.
  EXPECT_LT(now, (after + 2) * 1'000'000'000u);
}
