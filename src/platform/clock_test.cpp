#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

namespace {

long LocalSecondsOfDay() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return (local.tm_hour * 60L + local.tm_min) * 60L + local.tm_sec;
}

}  // namespace

TEST(TimeOfDayHundredths, IsTheLocalTimeOfDay) {
  const long before = LocalSecondsOfDay();
  const long hundredths = TimeOfDayHundredths();
  const long after = LocalSecondsOfDay();
  if (after < before) GTEST_SKIP() << "midnight passed during the test";
  EXPECT_GE(hundredths, 0);
  EXPECT_LT(hundredths, 8'640'000);
  EXPECT_GE(hundredths, before * 100);
  EXPECT_LE(hundredths, after * 100 + 99);
}
