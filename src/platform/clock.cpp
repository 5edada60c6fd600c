#include "platform/clock.h"

#include <time.h>

long TimeOfDayHundredths() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  if (localtime_r(&now.tv_sec, &local) == nullptr) return 0;
  // A leap second counts as the last second of its minute, keeping the range.
  const long seconds = (local.tm_hour * 60L + local.tm_min) * 60L + (local.tm_sec > 59 ? 59 : local.tm_sec);
  return seconds * 100 + now.tv_nsec / 10'000'000;
}
