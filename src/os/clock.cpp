/*
 * Joins the real-time clock's seconds and nanoseconds into one 64-bit count.
 */
#include "os/clock.h"

#include <time.h>

std::uint64_t ClockNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}
