#pragma once

#include <cstdint>

// The wall clock in nanoseconds since 1970, at the clock's full resolution.
std::uint64_t ClockNanoseconds();
