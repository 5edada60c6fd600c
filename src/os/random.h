// The run's pseudo-random generator: a fixed state until the first seeding,
// unbiased draws.
#pragma once

#include <cstdint>
#include <random>

struct RandomGenerator {
  std::mt19937 State{20261222u};
};

// Seeds from the clock at full resolution mixed with the process id, so two
// runs started in the same instant still draw differently.
void SeedRandom(RandomGenerator& generator);
// The seeding itself, from a clock reading and a process id.
void SeedRandomFrom(RandomGenerator& generator, std::uint64_t nanoseconds, std::uint32_t process_id);
// A number in 0..n-1, each equally likely; 0 when n <= 0.
int Random(RandomGenerator& generator, int n);
// The same for a range past an int's: ten thousand files of a million taglines.
std::int64_t RandomIndex(RandomGenerator& generator, std::int64_t n);
